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
    if (chart.m_max > 0) {
        chart.m_axisMax = chart.m_max * scale.headroom;
        const qreal step = chart.m_max / std::max(scale.divisions, 1);
        // Grid lines from one step up to the top, the largest value's own
        // line included (a rounding error must not drop it).
        for (int i = 1; i * step <= chart.m_axisMax * (1 + 1e-12); ++i)
            chart.m_gridValues.append(i * step);
    }
    return chart;
}

QVariantList ChartData::seriesForQml() const
{
    QVariantList out;
    out.reserve(m_series.size());
    for (const ChartSeries& s : m_series)
        out.append(QVariant::fromValue(s));
    return out;
}
