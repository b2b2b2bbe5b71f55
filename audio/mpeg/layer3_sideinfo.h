// Layer III side information: the per-frame record of main_data_begin and, per granule and
// channel, the granule information that steers scale factors, Huffman decoding and synthesis.
#pragma once

#include <cstdint>

namespace tc {

class MpegBitstream;

struct GranuleInfo {
  uint32_t part2_3_length = 0;
  uint32_t big_values = 0;  // at most 288 after the read
  uint32_t global_gain = 0;
  uint32_t scalefac_compress = 0;
  uint32_t window_switching_flag = 0;
  uint32_t block_type = 0;
  uint32_t mixed_block_flag = 0;
  uint32_t table_select[3] = {};
  uint32_t subblock_gain[3] = {};
  uint32_t region0_count = 0;
  uint32_t region1_count = 0;
  uint32_t preflag = 0;
  uint32_t scalefac_scale = 0;
  uint32_t count1table_select = 0;

  bool ShortBlocks() const { return window_switching_flag && block_type == 2; }
  bool MixedShort() const { return ShortBlocks() && mixed_block_flag; }
  bool PureShort() const { return ShortBlocks() && !mixed_block_flag; }
};

struct Layer3SideInfo {
  uint32_t main_data_begin = 0;
  uint32_t private_bits = 0;
  uint32_t scfsi[2][4] = {};
  GranuleInfo gr[2][2];  // [granule][channel]
  // Set when a granule announced window switching with block type 0 (reserved): the read goes
  // on to the full width so the main data is found, but the frame must not be played.
  bool reservedBlockType = false;
};

// Reads the side information of one frame from the body (MPEG-1 when mpeg1, else the lower
// sampling frequencies) for channels 1 or 2. False when a granule has the reserved block type.
bool ReadLayer3SideInfo(MpegBitstream& bits, bool mpeg1, int channels, Layer3SideInfo* si);

}  // namespace tc
