#pragma once

#include "platform.h"

#include <QByteArray>

#include <string>

namespace emulator {

// A 720 × 1280 PNG poster for an offer: its colour, brand and title.
QByteArray renderPoster(const Offer &offer);

} // namespace emulator
