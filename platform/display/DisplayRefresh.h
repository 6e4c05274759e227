#pragma once

namespace Velkaro::Platform
{

// The refresh rate, in frames per second, of the display's primary output
// (else its first lit one) as its current mode gives it; 0 when there is no
// display connection or no mode says. GUI message thread.
double DisplayRefreshRate();

} // namespace Velkaro::Platform
