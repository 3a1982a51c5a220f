/*
 * Keeps one owned clipboard, created on first use as the system one; setInstance() destroys the
 * previous object, so a reference from instance() must not outlive that call.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
std::unique_ptr<Clipboard>& current()
{
    static std::unique_ptr<Clipboard> clipboard;
    return clipboard;
}
} // namespace

Clipboard& Clipboard::instance()
{
    if (!current())
        current() = std::make_unique<SystemClipboard>();
    return *current();
}

void Clipboard::setInstance(std::unique_ptr<Clipboard> clipboard)
{
    current() = std::move(clipboard);
}

void SystemClipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}
