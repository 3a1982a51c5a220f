// CsvTable: a CSV file the user picked (the files tab's preview, the CRM's
// imports), read whole, its header looked for under a preamble.

#include "fuzz_support.h"

#include "core/services/csv_table.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const unsigned separator = FuzzSupport::choose(data, size, 4);
    const QString text = FuzzSupport::text(data, size);
    constexpr qsizetype kMaxRows = 50;
    const CsvTable::Table table = separator == 0
                                      ? CsvTable::read(text, kMaxRows)
                                      : CsvTable::read(text, kMaxRows, QChar(";,\t"[separator - 1]));
    if (table.rows.size() > kMaxRows || (table.truncated && table.rows.size() != kMaxRows))
        std::abort();
    const QStringList names{QStringLiteral("First Name"), QStringLiteral("Nom"),
                            QStringLiteral("E-mail")};
    const qsizetype header = CsvTable::headerRow(table.rows, names, 20);
    if (header >= 0)
        CsvTable::column(table.rows[header], names);
    return 0;
}
