#include "chart_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    // A scale from outside values may be huge: its top stays finite, and the
    // grid lines stop at a finite value and at a bounded count.
    constexpr int kMostGridLines = 100000;
    const auto addGridLines = [&chart](int first, qreal step) {
        const qreal limit = chart.m_axisMax * (1 + 1e-12);
        for (int i = first; i < first + kMostGridLines; ++i) {
            const qreal v = i * step;
            if (!std::isfinite(v) || v > limit)
                break;
            chart.m_gridValues.append(v);
        }
    };
    if (scale.top > 0) {
        chart.m_axisMax = std::min(scale.top, std::numeric_limits<qreal>::max());
        if (scale.step > 0)
            addGridLines(0, scale.step);
    } else if (chart.m_max > 0) {
        chart.m_axisMax = std::min(chart.m_max * scale.headroom, std::numeric_limits<qreal>::max());
        // Grid lines from one step up to the top, the largest value's own
        // line included (a rounding error must not drop it).
        addGridLines(1, chart.m_max / std::max(scale.divisions, 1));
    }
    for (qreal v : std::as_const(chart.m_gridValues)) {
        if (v < chart.m_axisMax * (1 - 1e-12))
            chart.m_axisTexts.append(scale.axisText         ? scale.axisText(v)
                                     : std::fabs(v) < 1e18 ? QString::number(std::llround(v))
                                                           : QString::number(v, 'f', 0));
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

QVariantList ChartData::seriesForQml() const
{
    QVariantList out;
    out.reserve(m_series.size());
    for (const ChartSeries& s : m_series)
        out.append(QVariant::fromValue(s));
    return out;
}
