/*
 * Serves the profile card and its edit sheet from the shared profile provider. The card computes
 * its texts from the provider's current data, while the sheet starts from a copy taken at
 * construction and is not touched by later changes. Saving rebuilds a whole profile from the typed
 * fields and the accent colour held here. Logo changes do not wait for that save: they are written
 * on this machine, then sent to the daemon, and a failure there does not undo the local change.
 * Asynchronous steps check a QPointer after waiting, because the form can be destroyed meanwhile.
 */
#include "profile_form.h"

#include "core/log.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/picked_file.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/profile_provider.h"
#include "core/request_error.h"
#include "core/services/logo_service.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpression>

namespace {

constexpr auto kLog = u"ProfileForm";

ProfileProvider& profiles()
{
    return HolderRegistry::instance().profile();
}

// A key missing from the map yields an empty text, not an error, so a field the sheet forgets to
// pass is saved as empty.
QString trimmed(const QVariantMap& fields, const char* key)
{
    return fields.value(QString::fromLatin1(key)).toString().trimmed();
}

// The picture format of some bytes ("png", "jpeg" ...), "" when none.
QByteArray formatOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is judged from the content of the bytes; no file name is involved.
    return QImageReader::imageFormat(&buffer);
}

// Tests each character instead of relying on a number parser: "+12345" has six characters but is
// refused for its sign. _toColor needs this check before parsing, acceptedHex before adding the
// "#".
bool isSixHexDigits(QStringView text)
{
    if (text.size() != 6)
        return false;
    for (const QChar c : text) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// The card

ProfileCard::ProfileCard(QObject* parent) : QObject(parent)
{
    // Forwards the provider's signal as the card's own, which is the NOTIFY of its properties, so
    // QML reads them all again after a profile change.
    QObject::connect(&profiles(), &ProfileProvider::changed, this, &ProfileCard::changed);
}

const ProfileData& ProfileCard::profile()
{
    return profiles().profile();
}

bool ProfileCard::isEmpty() const
{
    return profile().isEmpty();
}

QString ProfileCard::title() const
{
    const ProfileData& p = profile();
    if (p.isEmpty())
        return QStringLiteral("Configurer votre profil");
    // The company name wins over the user's name. If both are empty in a profile that is not, the
    // title is empty.
    return p.companyName().isEmpty() ? p.userName() : p.companyName();
}

QString ProfileCard::detailLine() const
{
    const ProfileData& p = profile();
    QStringList parts;
    if (!p.industry().isEmpty())
        parts << p.industry();
    if (!p.location().isEmpty())
        parts << p.location();
    // Only filled parts are in the list, so a profile with just a location shows no stray
    // separator.
    return parts.join(QStringLiteral(" · "));
}

QString ProfileCard::description() const
{
    return profile().description();
}

// Takes the addresses of the getters' results, so these getters must return references to stored
// strings. The array must stay in step with kCountedFields, the total declared in the header. The
// VAT number, the VAT exemption, the legal mentions and the accent colour are left out of the
// count.
int ProfileCard::_countFilled(const ProfileData& p)
{
    const QString* counted[] = {&p.userName(), &p.companyName(), &p.industry(),    &p.location(),
                                &p.description(), &p.preferences(), &p.keyContacts(), &p.siret(),
                                &p.address(),  &p.phone(),       &p.emailPro(),    &p.formeJuridique()};
    int filled = 0;
    for (const QString* text : counted)
        filled += text->isEmpty() ? 0 : 1;
    return filled;
}

// ---------------------------------------------------------------------------
// The sheet

ProfileForm::ProfileForm(QObject* parent) : QObject(parent), m_start(profiles().profile())
{
    m_accentHex = m_start.couleurAccent();
    // An unreadable logo must not prevent the sheet from opening: the error is logged and m_logo
    // stays empty, as if none were stored.
    try {
        m_logo = LogoService::getLogo();
    } catch (const std::exception& e) {
        Log::line(kLog, QStringLiteral("Logo illisible : ") + RequestError::textOf(e));
    }
}

// Looks the key up in a table built from the starting copy, so the answer stays the same while the
// sheet lives, even after a save. An unknown key gives an empty text. The VAT exemption and the
// accent colour are not in the table; they have initialFranchise() and accentHex.
QString ProfileForm::initialText(const QString& key) const
{
    const ProfileData& p = m_start;
    const QHash<QString, QString> texts{
        {QStringLiteral("user_name"), p.userName()},
        {QStringLiteral("company_name"), p.companyName()},
        {QStringLiteral("industry"), p.industry()},
        {QStringLiteral("location"), p.location()},
        {QStringLiteral("description"), p.description()},
        {QStringLiteral("preferences"), p.preferences()},
        {QStringLiteral("key_contacts"), p.keyContacts()},
        {QStringLiteral("siret"), p.siret()},
        {QStringLiteral("tva_intracom"), p.tvaIntracom()},
        {QStringLiteral("address"), p.address()},
        {QStringLiteral("phone"), p.phone()},
        {QStringLiteral("email_pro"), p.emailPro()},
        {QStringLiteral("forme_juridique"), p.formeJuridique()},
        {QStringLiteral("mentions_legales"), p.mentionsLegales()},
    };
    return texts.value(key);
}

// Unlike the card's count, a text made only of spaces counts as 0 here, which matches what
// profileOf would save for it.
int ProfileForm::countFilled(const QStringList& texts)
{
    int filled = 0;
    for (const QString& text : texts)
        filled += text.trimmed().isEmpty() ? 0 : 1;
    return filled;
}

// The constructor takes its arguments by position and nearly all are strings, so two swapped keys
// would still compile and store texts in the wrong fields. A missing "tva_franchise" reads as
// false.
ProfileData ProfileForm::profileOf(const QVariantMap& f)
{
    return ProfileData(trimmed(f, "user_name"), trimmed(f, "company_name"), trimmed(f, "industry"),
                       trimmed(f, "location"), trimmed(f, "description"), trimmed(f, "preferences"),
                       trimmed(f, "key_contacts"), trimmed(f, "siret"), trimmed(f, "tva_intracom"),
                       f.value(QStringLiteral("tva_franchise")).toBool(), trimmed(f, "address"),
                       trimmed(f, "phone"), trimmed(f, "email_pro"), trimmed(f, "forme_juridique"),
                       trimmed(f, "mentions_legales"), trimmed(f, "couleur_accent"));
}

void ProfileForm::save(const QVariantMap& fields)
{
    // A second call while a save is running is dropped without any signal.
    if (m_saving)
        return;
    QVariantMap withAccent = fields;
    // The accent comes from the form, not from the caller: insert() replaces any "couleur_accent"
    // already in the map.
    withAccent.insert(QStringLiteral("couleur_accent"), m_accentHex);
    _save(profileOf(withAccent));
}

QCoro::Task<> ProfileForm::_save(const ProfileData& dataArg)
{
    // Copied before the first co_await: the argument refers to a temporary made in save(), which
    // is gone once this coroutine suspends and save() returns.
    const ProfileData data = dataArg;
    QPointer<ProfileForm> self(this);
    m_saving = true;
    const bool done = co_await profiles().save(data);
    // The provider's save goes on even if the sheet closes; only the members and signals of this
    // form must no longer be touched.
    if (!self)
        co_return;
    // Cleared before the signals are emitted, so a handler of failed() can call save() again at
    // once.
    m_saving = false;
    if (done)
        Q_EMIT saved();
    else
        Q_EMIT failed(QStringLiteral("❌ Erreur de sauvegarde"));
}

// --- the logo ---

QString ProfileForm::logoSource() const
{
    if (!m_logo)
        return QString();
    // Stored bytes may be the picked file unchanged, so the type in the address has to be detected
    // each time. "png" is the fallback when no format is recognised.
    QByteArray format = formatOf(*m_logo);
    if (format.isEmpty())
        format = "png";
    return QStringLiteral("data:image/%1;base64,%2")
        .arg(QString::fromLatin1(format), QString::fromLatin1(m_logo->toBase64()));
}

// Decodes the picture even when the original bytes will be kept, since only a successful read
// proves that the file is an image. A small picture in a light file is returned untouched; the
// others leave as PNG.
ProfileForm::LogoCheck ProfileForm::_prepareLogo(const QByteArray& file)
{
    const QString unreadable =
        QStringLiteral("Ce fichier n'est pas une image lisible (PNG, JPEG, GIF ou BMP).");
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture's metadata when it is read. A re-encoded logo
    // therefore has its pixels already turned the right way.
    reader.setAutoTransform(true);
    // The size comes from the header, before any decoding, and is invalid when the format does not
    // tell it. That alone is no refusal, but a known width or height of zero is.
    const QSize size = reader.size();
    if (!reader.canRead() || (size.isValid() && size.isEmpty()))
        return {std::nullopt, unreadable};
    // For example, 4000 x 3000 is too wide and is read at 1024 x 768. The limit is the same on
    // both sides, so a quarter turn applied by the reader cannot push the result over it.
    const bool tooWide = size.isValid() && (size.width() > kMaxLogoSide || size.height() > kMaxLogoSide);
    // Formats that can decode at a smaller size do so (a huge JPEG is
    // never held whole in memory); the others are scaled after.
    if (tooWide)
        reader.setScaledSize(size.scaled(kMaxLogoSide, kMaxLogoSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {std::nullopt, unreadable};
    // Both conditions are needed to keep the file as it is: an 800 x 600 picture weighing 3 MiB
    // goes on to be re-encoded at the same dimensions.
    if (!tooWide && file.size() <= kMaxStoredLogoBytes)
        return {file, QString()};
    // Catches pictures whose size was unknown before decoding, for which no scaled size was
    // requested from the reader.
    if (image.width() > kMaxLogoSide || image.height() > kMaxLogoSide)
        image = image.scaled(kMaxLogoSide, kMaxLogoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return {std::nullopt, unreadable};
    return {png, QString()};
}

void ProfileForm::pickLogo()
{
    if (!m_logoBusy)
        _pickLogo();
}

QCoro::Task<> ProfileForm::_pickLogo()
{
    QPointer<ProfileForm> self(this);
    const QStringList extensions{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
                                 QStringLiteral("jpg"), QStringLiteral("png")};
    const QStringList paths =
        co_await FileDialogs::instance().openFiles(QStringLiteral("Choisir un logo"), false, extensions);
    // The form may have been closed while the dialog was open, so it is tested first. An empty
    // list means nothing was chosen, and ends without a message.
    if (!self || paths.isEmpty())
        co_return;
    m_logoBusy = true;
    Q_EMIT logoChanged();
    // Ends the busy state on each path below; an empty text means success and shows nothing. It
    // captures the bare this pointer, so after a co_await it may be called only once self has been
    // checked.
    const auto stop = [this](const QString& text, const QString& tone) {
        m_logoBusy = false;
        Q_EMIT logoChanged();
        if (!text.isEmpty())
            Q_EMIT message(text, tone);
    };

    // The size limit is passed to the read itself, so an oversized file comes back as tooLarge
    // rather than as bytes to decode.
    const PickedFile picked = PickedFile::read(paths.first(), kMaxLogoFileBytes);
    if (picked.status != PickedFile::Status::ok) {
        const QString why = picked.status == PickedFile::Status::tooLarge
                                ? QStringLiteral("image trop volumineuse (30 Mo au plus)")
                            : picked.status == PickedFile::Status::empty ? QStringLiteral("fichier vide")
                                                                         : picked.error;
        stop(QStringLiteral("❌ Logo refusé : ") + why, QStringLiteral("error"));
        co_return;
    }
    const LogoCheck check = _prepareLogo(picked.bytes);
    if (!check.bytes) {
        stop(QStringLiteral("❌ ") + check.error, QStringLiteral("error"));
        co_return;
    }
    // If the local write fails, the procedure stops here: m_logo keeps the previous picture and
    // the daemon receives nothing, so the two do not drift apart.
    try {
        LogoService::setLogo(*check.bytes);
    } catch (const std::exception& e) {
        stop(QStringLiteral("❌ Logo non enregistré : ") + RequestError::messageOf(e), QStringLiteral("error"));
        co_return;
    }
    // The preview shows what the PDFs will use, whatever the daemon says.
    m_logo = check.bytes;
    Q_EMIT logoChanged();

    QString failure;
    try {
        Json params = Json::object();
        // JSON cannot carry raw bytes, hence base64. What is sent is the prepared logo, the same
        // bytes as stored locally, not the picked file.
        params["data_b64"] = check.bytes->toBase64().toStdString();
        co_await HolderRegistry::instance().daemon().sendMcpRequest(QStringLiteral("profile.set_logo"),
                                                                    std::move(params));
    } catch (const std::exception& e) {
        failure = RequestError::messageOf(e);
        Log::line(kLog, QStringLiteral("profile.set_logo : ") + failure);
    }
    // The failure was already logged above, so it leaves a trace even when the form is gone and no
    // message can be shown.
    if (!self)
        co_return;
    stop(failure.isEmpty() ? QString()
                           : QStringLiteral("⚠️ Logo gardé sur ce poste, mais non envoyé au serveur : ") + failure,
         QStringLiteral("error"));
}

void ProfileForm::clearLogo()
{
    _clearLogo();
}

// Same order as for setting a logo: this machine first, then the daemon. A local failure ends
// everything with the logo still displayed; a daemon failure leaves it removed here and only
// warns.
QCoro::Task<> ProfileForm::_clearLogo()
{
    QPointer<ProfileForm> self(this);
    try {
        LogoService::clearLogo();
    } catch (const std::exception& e) {
        Q_EMIT message(QStringLiteral("❌ Logo non supprimé : ") + RequestError::messageOf(e),
                       QStringLiteral("error"));
        co_return;
    }
    m_logo.reset();
    Q_EMIT logoChanged();
    QString failure;
    try {
        co_await HolderRegistry::instance().daemon().sendMcpRequest(QStringLiteral("profile.del_logo"),
                                                                    Json::object());
    } catch (const std::exception& e) {
        failure = RequestError::messageOf(e);
        Log::line(kLog, QStringLiteral("profile.del_logo : ") + failure);
    }
    // No member is touched after the wait, so self matters only for emitting the message.
    if (self && !failure.isEmpty())
        Q_EMIT message(QStringLiteral("⚠️ Logo retiré de ce poste, mais pas du serveur : ") + failure,
                       QStringLiteral("error"));
}

// --- the accent colour ---

void ProfileForm::setAccentHex(const QString& hex)
{
    // Without this test, writing back the same value from QML would notify for nothing. The
    // comparison is case-sensitive, so "#1b3f72" after "#1B3F72" does count as a change.
    if (hex == m_accentHex)
        return;
    m_accentHex = hex;
    Q_EMIT accentChanged();
}

QVariantList ProfileForm::palette()
{
    const auto entry = [](const char* name, const char* hex) {
        return QVariantMap{{QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("hex"), QString::fromLatin1(hex)}};
    };
    // The names hold accents and are decoded as UTF-8. The first entry's empty hex is what makes
    // inPalette("") true.
    return {entry("Défaut", ""),         entry("Marine", "#1B3F72"),   entry("Indigo", "#4338CA"),
            entry("Vert", "#166534"),     entry("Bordeaux", "#7F1D1D"), entry("Ardoise", "#374151"),
            entry("Noir", "#111827")};
}

// Always gives a usable colour: an empty or malformed text falls back to the same blue as "Marine"
// in the palette. For "#166534", the shifts extract 0x16, 0x65 and 0x34, that is red 22, green 101
// and blue 52.
QColor ProfileForm::_toColor(const QString& text)
{
    const QStringView digits = text.startsWith(u'#') ? QStringView(text).mid(1) : QStringView(text);
    if (!isSixHexDigits(digits))
        return QColor(0x1B, 0x3F, 0x72);
    const uint rgb = digits.toUInt(nullptr, 16);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

bool ProfileForm::_isLight(const QColor& color)
{
    // A weighted brightness from 0 to 255, in which green counts most and blue least. "#374151"
    // gives about 64 and is dark; pure yellow gives about 226 and is light; pure green gives about
    // 150 and still counts as dark.
    return 0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue() > 160;
}

// "1b3f72" becomes "#1b3f72" with its case kept, while "#12345" gives "". Spaces are not trimmed,
// so a leading one makes the text too long and it is refused.
QString ProfileForm::acceptedHex(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const QString digits = text.startsWith(u'#') ? text.mid(1) : text;
    if (!isSixHexDigits(digits))
        return QString();
    return text.startsWith(u'#') ? text : QStringLiteral("#") + text;
}

// Only case is ignored: "166534" and "#166534" differ here, so pass texts through acceptedHex
// first.
bool ProfileForm::sameColour(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ProfileForm::inPalette(const QString& hex)
{
    for (const QVariant& entry : palette())
        if (sameColour(entry.toMap().value(QStringLiteral("hex")).toString(), hex))
            return true;
    return false;
}
