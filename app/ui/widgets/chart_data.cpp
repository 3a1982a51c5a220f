#include "chart_data.h"

#include <algorithm>
#include <cmath>

ChartData ChartData::of(const QStringList& labels,
                        const QList<std::pair<QString, QList<qreal>>>& series,
                        const std::function<QString(qreal)>& text, Scale scale)
{
    ChartData chart;
    chart.m_labels = labels;
    for (const auto& [name, given] : series) {
        QList<qreal> values = given.mid(0, labels.size());
        while (values.size() < labels.size())
            values.append(0);
        QStringList texts;
        texts.reserve(values.size());
        for (qreal v : values) {
            if (std::isfinite(v))
                chart.m_max = std::max(chart.m_max, v);
            texts.append(text ? text(v) : QString::number(v));
        }
        chart.m_series.append(ChartSeries(name, values, texts));
    }
    if (scale.top > 0) {
        chart.m_axisMax = scale.top;
        if (scale.step > 0) {
            for (int i = 0; i * scale.step <= scale.top * (1 + 1e-12); ++i)
                chart.m_gridValues.append(i * scale.step);
        }
    } else if (chart.m_max > 0) {
        chart.m_axisMax = chart.m_max * scale.headroom;
        const qreal step = chart.m_max / std::max(scale.divisions, 1);
        // Grid lines from one step up to the top, the largest value's own
        // line included (a rounding error must not drop it).
        for (int i = 1; i * step <= chart.m_axisMax * (1 + 1e-12); ++i)
            chart.m_gridValues.append(i * step);
    }
    return chart;
}

ChartData::Scale ChartData::countScale(qreal largest)
{
    Scale scale;
    scale.top = largest >= 4 ? std::floor(largest) + 1 : 5;
    scale.step = 1;
    return scale;
}

QStringList ChartData::axisTexts() const
{
    QStringList out;
    for (qreal v : m_gridValues) {
        if (v < m_axisMax * (1 - 1e-12))
            out.append(QString::number(std::llround(v)));
    }
    return out;
}

QVariantList ChartData::seriesForQml() const
{
    QVariantList out;
    out.reserve(m_series.size());
    for (const ChartSeries& s : m_series)
        out.append(QVariant::fromValue(s));
    return out;
}
