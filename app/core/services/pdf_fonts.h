#pragma once
// The two faces of the local PDF: Roboto Regular and Roboto Bold, taken from
// the application's own assets (":/fonts/", copied from Debian's
// fonts-roboto-unhinted by the build). A face whose file cannot be loaded
// falls back to Helvetica, regular (the font database's stand-in for it on
// this system), and the PDF is still produced.

#include <QFont>
#include <QString>

struct PdfFontFaces {
    QFont regular;
    QFont bold;
    bool regularIsRoboto = false;
    bool boldIsRoboto = false;
};

class PdfFonts {
public:
    static constexpr const char* kDefaultFolder = ":/fonts";

    // Loaded once per folder and kept for the run.
    static PdfFontFaces faces();

    // Tests: where the two font files are looked for ("Roboto-Regular.ttf",
    // "Roboto-Bold.ttf"); empty restores the application's assets.
    static void setAssetFolder(const QString& folder);

    PdfFonts() = delete;
};
