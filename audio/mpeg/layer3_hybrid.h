// Layer III hybrid synthesis of one channel and granule: short-block reorder, alias
// reduction, inverse MDCT with windowing and overlap-add, and frequency inversion.
#pragma once

#include "audio/mpeg/layer3_scalefactors.h"
#include "audio/mpeg/layer3_sideinfo.h"

namespace tc {

// Short-block lines from band-window-line order into the order the inverse MDCT reads
// (3 x line + window); long lines are copied. in and out must differ.
void ReorderShortBlocks(const float in[576], const GranuleInfo& g, const BandTable& bands,
                        bool mpeg1, float out[576]);

// The butterflies between neighbouring subbands (only the first boundary for mixed blocks,
// none for short unmixed blocks). subbands: how many subbands from 0 can hold non-zero values
// afterwards (the butterflies above them see only zeros).
void AntialiasSubbands(const GranuleInfo& g, float x[576], int subbands = 32);

// The windowed inverse MDCT of 18 values into 36 (block types 0, 1, 3), or of three short
// windows added at out[6 + 6u + i] (type 2).
void InverseMdct(const float in[18], float out[36], int blockType);

// Inverse MDCT per subband with overlap-add against overlap (the second halves of the last
// transforms, updated), then frequency inversion; x holds 32 subbands x 18 lines.
// subbands: how many subbands from 0 can hold non-zero values (the rest are taken as zero).
void HybridSynthesis(const GranuleInfo& g, float x[576], float overlap[576], int subbands = 32);

}  // namespace tc
