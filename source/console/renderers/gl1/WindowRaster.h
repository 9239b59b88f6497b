// Where printWindowPos puts the raster position, shared with the fast text path.
#pragma once

namespace vorlik {

// Sets the raster position to window pixel (x - 1, y - 1), valid wherever that
// pixel lies, whatever the matrices and viewport. Restores both; the matrix
// mode and viewport come back through an attribute push.
void setWindowRasterPos(int x, int y);

} // namespace vorlik
