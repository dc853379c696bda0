#pragma once

namespace talvex {

// Tells the user that a changed line format holds only for names listed from now on.
void showFormatNotice();

} // namespace talvex
