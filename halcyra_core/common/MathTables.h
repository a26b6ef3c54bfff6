#pragma once

namespace halcyra
{

/** Reads the tables of the maths library that the blocks use (the
    exponentials, powers and tangents of the distortion, the filters, the
    gains, the reverbs' damping and pitch, and the parameters' value
    mappings) over the whole range of their arguments. Their pages belong to
    the library's file and come in at their first read: a prepare reads them
    all, so that no block faults them in at a later change of a setting. */
void readMathTables() noexcept;

} // namespace halcyra
