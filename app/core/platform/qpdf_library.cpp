/*
 * Sets the author of a PDF held in memory by calling qpdf's C functions through pointers looked up
 * at run time. The pointers are resolved once into a shared table, whose problem text must be
 * checked before a pointer is called. withAuthor then reads, edits and writes on one qpdf handle;
 * qpdf records errors in that handle instead of throwing, so they are polled after the read, the
 * edit and the write and turned into exceptions.
 */
#include "qpdf_library.h"

#include <QLibrary>
#include <qpdf/qpdf-c.h>

#include <memory>
#include <stdexcept>

namespace {

// The functions used, resolved once from the library.
struct Api {
    decltype(&qpdf_init) init = nullptr;
    decltype(&qpdf_cleanup) cleanup = nullptr;
    decltype(&qpdf_set_suppress_warnings) suppressWarnings = nullptr;
    decltype(&qpdf_read_memory) readMemory = nullptr;
    decltype(&qpdf_has_error) hasError = nullptr;
    decltype(&qpdf_get_error) getError = nullptr;
    decltype(&qpdf_get_error_full_text) errorText = nullptr;
    decltype(&qpdf_get_trailer) trailer = nullptr;
    decltype(&qpdf_oh_get_key) getKey = nullptr;
    decltype(&qpdf_oh_is_dictionary) isDictionary = nullptr;
    decltype(&qpdf_oh_new_dictionary) newDictionary = nullptr;
    decltype(&qpdf_make_indirect_object) makeIndirect = nullptr;
    decltype(&qpdf_oh_new_unicode_string) newUnicodeString = nullptr;
    decltype(&qpdf_oh_replace_key) replaceKey = nullptr;
    decltype(&qpdf_init_write_memory) initWriteMemory = nullptr;
    decltype(&qpdf_set_decode_level) setDecodeLevel = nullptr;
    decltype(&qpdf_write) write = nullptr;
    decltype(&qpdf_get_buffer_length) bufferLength = nullptr;
    decltype(&qpdf_get_buffer) buffer = nullptr;
    QString problem; // why the library is not usable, "" when it is
};

// A missing symbol leaves its pointer null, and the first one missing gives the problem text: with
// qpdf_write and qpdf_get_buffer both absent, the text names qpdf_write.
template <typename F>
void resolve(QLibrary& library, F& function, const char* name, QString& problem)
{
    function = reinterpret_cast<F>(library.resolve(name));
    if (!function && problem.isEmpty())
        problem = QStringLiteral("fonction %1 absente de qpdf").arg(QLatin1String(name));
}

const Api& api()
{
    // Initialised on the first call, once even with several threads, then kept: a failed load is
    // remembered too, so later calls report the same problem without a new attempt.
    static const Api loaded = [] {
        Api a;
        static QLibrary library(QStringLiteral(QUORVAL_QPDF_LIBRARY));
        if (!library.load()) {
            a.problem = library.errorString();
            return a;
        }
        resolve(library, a.init, "qpdf_init", a.problem);
        resolve(library, a.cleanup, "qpdf_cleanup", a.problem);
        resolve(library, a.suppressWarnings, "qpdf_set_suppress_warnings", a.problem);
        resolve(library, a.readMemory, "qpdf_read_memory", a.problem);
        resolve(library, a.hasError, "qpdf_has_error", a.problem);
        resolve(library, a.getError, "qpdf_get_error", a.problem);
        resolve(library, a.errorText, "qpdf_get_error_full_text", a.problem);
        resolve(library, a.trailer, "qpdf_get_trailer", a.problem);
        resolve(library, a.getKey, "qpdf_oh_get_key", a.problem);
        resolve(library, a.isDictionary, "qpdf_oh_is_dictionary", a.problem);
        resolve(library, a.newDictionary, "qpdf_oh_new_dictionary", a.problem);
        resolve(library, a.makeIndirect, "qpdf_make_indirect_object", a.problem);
        resolve(library, a.newUnicodeString, "qpdf_oh_new_unicode_string", a.problem);
        resolve(library, a.replaceKey, "qpdf_oh_replace_key", a.problem);
        resolve(library, a.initWriteMemory, "qpdf_init_write_memory", a.problem);
        resolve(library, a.setDecodeLevel, "qpdf_set_decode_level", a.problem);
        resolve(library, a.write, "qpdf_write", a.problem);
        resolve(library, a.bufferLength, "qpdf_get_buffer_length", a.problem);
        resolve(library, a.buffer, "qpdf_get_buffer", a.problem);
        return a;
    }();
    return loaded;
}

} // namespace

QByteArray QpdfLibrary::withAuthor(const QByteArray& pdf, const QString& author)
{
    const Api& q = api();
    if (!q.problem.isEmpty())
        throw std::runtime_error(q.problem.toStdString());
    qpdf_data raw = q.init();
    const auto done = [&q](qpdf_data* data) { q.cleanup(data); };
    // Cleans up on each way out, the exceptions below included; cleanup takes the handle's
    // address, hence the pointer to a local.
    std::unique_ptr<qpdf_data, decltype(done)> data(&raw, done);
    const auto check = [&] {
        if (q.hasError(raw))
            throw std::runtime_error(q.errorText(raw, q.getError(raw)));
    };
    q.suppressWarnings(raw, QPDF_TRUE);
    // qpdf reads from the caller's bytes without copying them, so they must stay unchanged until
    // the write is over. The name serves in messages.
    q.readMemory(raw, "document.pdf", pdf.constData(), static_cast<unsigned long long>(pdf.size()),
                 nullptr);
    check();
    const qpdf_oh trailer = q.trailer(raw);
    // A missing key gives a null object, which fails the dictionary test. An existing dictionary
    // is edited in place and keeps its other entries, such as /Title.
    qpdf_oh info = q.getKey(raw, trailer, "/Info");
    if (!q.isDictionary(raw, info)) {
        info = q.makeIndirect(raw, q.newDictionary(raw));
        q.replaceKey(raw, trailer, "/Info", info);
    }
    q.replaceKey(raw, info, "/Author", q.newUnicodeString(raw, author.toUtf8().constData()));
    check();
    // Creates the writer that the decode level applies to, so it comes before setDecodeLevel.
    q.initWriteMemory(raw);
    // Qt's streams are already compressed: copied as they are.
    q.setDecodeLevel(raw, qpdf_dl_none);
    q.write(raw);
    check();
    const auto* bytes = reinterpret_cast<const char*>(q.buffer(raw));
    if (!bytes)
        throw std::runtime_error("qpdf n'a rien écrit");
    // The buffer belongs to the qpdf handle: it is copied here, before the cleanup on return frees
    // it.
    return QByteArray(bytes, qsizetype(q.bufferLength(raw)));
}
