// Pictures drawn offscreen that fail as one reported error: never a flood
// of Qt warnings, a crash in a drawing that ran out of memory, or a wait on
// a thread that never started.
//
// Qt's raster engine hands large fills, image conversions and scaling to the
// global thread pool and waits for the pieces; a worker that cannot start
// (memory is short) would be waited for forever. The pool is therefore kept
// at one worker, started and checked once before the first picture: every
// piece then runs on a thread known to exist.
#pragma once

#include <cstddef>
#include <string>

class QImage;
class QPainter;

namespace vorlent {

// Whether Qt's application can still be started: its platform plugin is
// loaded then, and Qt ends the program (abort) when it cannot be. True when
// an application exists already; false with the reason in `reason`.
bool RoomToStartQt(std::string& reason);

// Makes the program ready to draw pictures with a QGuiApplication-derived
// application already created: Qt's messages kept off stderr (only fatal
// ones pass) and the one drawing worker started. False with the reason in
// `reason` when the worker cannot start.
bool PrepareOffscreenPainting(std::string& reason);

// True when `bytes` more could be had now, with a margin for what Qt
// allocates while it draws (glyphs, spans, the PNG's buffers) and does not
// check. Takes nothing and touches nothing.
bool MemoryToSpare(std::size_t bytes);

// Begins `painter` on `image`, both checked: a null image (its memory could
// not be had), a painter that cannot begin, too little memory left to draw.
// False with the reason ("out of memory ...") in `reason`.
// `image` was made with `width` x `height` pixels, which the reason names.
bool BeginPicture(QPainter& painter, QImage& image, int width, int height, std::string& reason);

}  // namespace vorlent
