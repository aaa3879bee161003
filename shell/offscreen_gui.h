// Pictures drawn with text need a QGuiApplication, even without a screen.
#pragma once

namespace vorlent {

// Makes sure a QGuiApplication exists: the offscreen platform unless one is
// set. Qt's start-up notes are kept off stderr; the application lives until
// the process ends.
void EnsureGuiApplication();

}  // namespace vorlent
