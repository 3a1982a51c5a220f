#pragma once
// The French letters and marks on keys of their own, bound once per session
// before the application starts.
//
// xdotool types a character the keymap lacks (é, î, «) by binding it to a
// spare key for that one keystroke and unbinding it after; on a loaded
// machine the application can read the key after the binding moved on and
// get another character. With every such character on a key of its own the
// keymap never changes during the run, and what is typed is what arrives.

#include <QByteArray>
#include <QString>

#include <optional>

namespace FrenchKeymap {

// `keymap` (xkbcomp's text of the display's keymap) with the French letters
// (lower case, and upper case with Shift) and marks bound to the media and
// launcher keys, which the run never presses; the keys without symbols stay
// free for xdotool's own use. Nothing (and `error` says why) when the
// keymap has too few such keys or is not one xkbcomp wrote.
std::optional<QByteArray> withFrenchLetters(const QByteArray& keymap, QString* error);

// The characters bound, for a check that they all arrive as typed.
QString boundCharacters();

} // namespace FrenchKeymap
