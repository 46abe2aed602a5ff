#pragma once

#include <ostream>

namespace cp::render
{

/** A one-line text progress bar, redrawn in place with carriage returns whenever the shown
    percentage changes. The line is ended by finish() or, at the latest, by the destructor, so
    that whatever is printed next starts on a line of its own. */
class ProgressBar
{
public:
    explicit ProgressBar (std::ostream& stream);
    ~ProgressBar();

    /** Shows `fraction` (0 to 1) of the work as done. */
    void update (double fraction);

    /** Ends the line. */
    void finish();

    ProgressBar (const ProgressBar&) = delete;
    ProgressBar& operator= (const ProgressBar&) = delete;

private:
    std::ostream& out;
    int shownPercent = -1;
    bool finished = false;
};

} // namespace cp::render
