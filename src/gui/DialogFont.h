#pragma once

#include <QFont>

namespace morvane {

// The small dialog font of the results window and the About box. Where the
// classic dialog face is missing, an Arial-metric face keeps the designed
// widths; the system's sans serif is the last resort.
QFont DialogFont();

// Arial at 13 pixels, the font of the main window's group boxes.
QFont GroupFont();

}  // namespace morvane
