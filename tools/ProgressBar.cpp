/*
 * Redraws one line through a carriage return. The last percentage drawn, -1 before the first,
 * decides both whether a redraw is due and whether there is a line to end.
 */
#include "tools/ProgressBar.h"

#include <algorithm>
#include <iomanip>
#include <string>

namespace cp::render
{

namespace
{
constexpr int barWidth = 40;
}

ProgressBar::ProgressBar (std::ostream& stream) : out (stream) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update (double fraction)
{
    const auto percent = (int) (std::clamp (fraction, 0.0, 1.0) * 100.0);

    if (percent == shownPercent || finished)
        return;

    shownPercent = percent;
    // Rounds down, as the percentage does: 0.999 gives 99 %, then 39 of 40 marks.
    const auto filled = (std::size_t) (percent * barWidth / 100);

    out << "\r[" << std::string (filled, '#') << std::string ((std::size_t) barWidth - filled, '.') << "] "
        << std::setw (3) << percent << " %" << std::flush;
}

void ProgressBar::finish()
{
    if (shownPercent >= 0 && ! finished)
        out << '\n' << std::flush;

    finished = true;
}

} // namespace cp::render
