#pragma once
// The desktop's clipboard, as the screens write to it. The system one serves
// the run; tests may install another to see what was copied.

#include <QString>
#include <memory>

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces the clipboard's text.
    virtual void setText(const QString& text) = 0;

    // The clipboard of the run (the system one unless a test set another).
    static Clipboard& instance();
    static void setInstance(std::unique_ptr<Clipboard> clipboard); // nullptr: the system one
};

// QGuiApplication's clipboard.
class SystemClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
};
