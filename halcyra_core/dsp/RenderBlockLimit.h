#pragma once

namespace halcyra
{

/** The longest block rendered in one go: per-sample work arrays are this long, so rendering never allocates. */
constexpr int kMaxRenderBlockSize = 16384;

} // namespace halcyra
