#pragma once
// What the kit's charts draw, computed in C++ and handed to QML as values:
// `ChartData` for the bar, grouped-bar and line charts (one label per
// position on the category axis, one or more series of values, the value
// scale and its grid lines, and each value's text for the tooltip), and
// `ShareRow` for the share bars (a label, its amount's text, its share).
// The charts take their colours from the screen (one per series), so the
// data says nothing of the look.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <functional>

class ChartSeries {
    Q_GADGET
    QML_VALUE_TYPE(chartSeries)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QList<qreal> values READ values CONSTANT)
    // The tooltip's text of each value.
    Q_PROPERTY(QStringList valueTexts READ valueTexts CONSTANT)
public:
    ChartSeries() = default;
    ChartSeries(QString name, QList<qreal> values, QStringList valueTexts)
        : m_name(std::move(name)), m_values(std::move(values)), m_valueTexts(std::move(valueTexts))
    {
    }
    const QString& name() const { return m_name; }
    const QList<qreal>& values() const { return m_values; }
    const QStringList& valueTexts() const { return m_valueTexts; }
    bool operator==(const ChartSeries&) const = default;

private:
    QString m_name;
    QList<qreal> m_values;
    QStringList m_valueTexts;
};

class ChartData {
    Q_GADGET
    QML_VALUE_TYPE(chartData)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(QVariantList series READ seriesForQml CONSTANT)
    Q_PROPERTY(int seriesCount READ seriesCount CONSTANT)
    // The top of the value scale (the bottom is 0).
    Q_PROPERTY(qreal axisMax READ axisMax CONSTANT)
    // The values at which horizontal grid lines are drawn, from the bottom up.
    Q_PROPERTY(QList<qreal> gridValues READ gridValues CONSTANT)
    // True when every value is 0 or less: nothing to draw.
    Q_PROPERTY(bool isEmpty READ isEmpty CONSTANT)
    // The grid values written on the value axis, when a chart shows one:
    // every grid value but the top, as whole numbers or in the scale's
    // `axisText`.
    Q_PROPERTY(QStringList axisTexts READ axisTexts CONSTANT)
public:
    struct Scale {
        // The scale's top is the largest value times this.
        double headroom = 1.2;
        // Grid lines every largest value / divisions, up to the top.
        int divisions = 4;
        // When above 0, the top of the scale whatever the values (which
        // then set neither the top nor the grid).
        qreal top = 0;
        // When above 0 with `top`, a grid line at every multiple of it from
        // 0 up to the top.
        qreal step = 0;
        // Writes the grid values on the value axis (none: whole numbers).
        std::function<QString(qreal)> axisText;
    };
    // The scale of a count: its top the largest value plus 1 from 4 on,
    // else 5, a line at every whole unit (the CRM's charts).
    static Scale countScale(qreal largest);

    ChartData() = default;
    // `labels` name the positions; every series has one value per label
    // (missing values count as 0). `text` writes the tooltip of a value.
    static ChartData of(const QStringList& labels, const QList<std::pair<QString, QList<qreal>>>& series,
                        const std::function<QString(qreal)>& text, Scale scale);
    static ChartData of(const QStringList& labels, const QList<std::pair<QString, QList<qreal>>>& series,
                        const std::function<QString(qreal)>& text)
    {
        return of(labels, series, text, Scale());
    }

    const QStringList& labels() const { return m_labels; }
    const QList<ChartSeries>& series() const { return m_series; }
    int seriesCount() const { return int(m_series.size()); }
    qreal axisMax() const { return m_axisMax; }
    const QList<qreal>& gridValues() const { return m_gridValues; }
    // The largest value (0 when none is above 0).
    qreal maxValue() const { return m_max; }
    bool isEmpty() const { return m_max <= 0; }
    const QStringList& axisTexts() const { return m_axisTexts; }
    bool operator==(const ChartData&) const = default;

private:
    QVariantList seriesForQml() const;

    QStringList m_labels;
    QList<ChartSeries> m_series;
    qreal m_max = 0;
    qreal m_axisMax = 0;
    QList<qreal> m_gridValues;
    QStringList m_axisTexts;
};

// One bar of the share bars: its label, its amount's text, its share of the
// whole (0 to 100) and that share's text.
class ShareRow {
    Q_GADGET
    QML_VALUE_TYPE(shareRow)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString valueText READ valueText CONSTANT)
    Q_PROPERTY(qreal share READ share CONSTANT)
    Q_PROPERTY(QString shareText READ shareText CONSTANT)
public:
    ShareRow() = default;
    ShareRow(QString label, QString valueText, qreal share, QString shareText)
        : m_label(std::move(label)), m_valueText(std::move(valueText)), m_share(share),
          m_shareText(std::move(shareText))
    {
    }
    const QString& label() const { return m_label; }
    const QString& valueText() const { return m_valueText; }
    qreal share() const { return m_share; }
    const QString& shareText() const { return m_shareText; }
    bool operator==(const ShareRow&) const = default;

private:
    QString m_label;
    QString m_valueText;
    qreal m_share = 0;
    QString m_shareText;
};

Q_DECLARE_METATYPE(ChartSeries)
Q_DECLARE_METATYPE(ChartData)
Q_DECLARE_METATYPE(ShareRow)
