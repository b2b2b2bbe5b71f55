#include "audio/mpeg/layer3_sideinfo.h"

#include "audio/mpeg/bitstream.h"

namespace tc {

namespace {

void ReadGranule(MpegBitstream& bits, bool mpeg1, GranuleInfo* g, bool* reserved) {
  g->part2_3_length = bits.GetBits(12);
  g->big_values = bits.GetBits(9);
  // 576 values are 288 pairs; more only in a damaged stream.
  if (g->big_values > 288) g->big_values = 288;
  g->global_gain = bits.GetBits(8);
  g->scalefac_compress = bits.GetBits(mpeg1 ? 4 : 9);
  g->window_switching_flag = bits.GetBits(1);
  if (g->window_switching_flag) {
    g->block_type = bits.GetBits(2);
    g->mixed_block_flag = bits.GetBits(1);
    g->table_select[0] = bits.GetBits(5);
    g->table_select[1] = bits.GetBits(5);
    g->table_select[2] = 0;
    for (uint32_t& s : g->subblock_gain) s = bits.GetBits(3);
    // Block type 0 is reserved with window switching. Keep reading to the full width so the
    // next fields and the main data start where they should.
    if (g->block_type == 0) *reserved = true;
    g->region0_count = (g->block_type == 2 && !g->mixed_block_flag) ? 8 : 7;
    g->region1_count = 20 - g->region0_count;
  } else {
    for (uint32_t& t : g->table_select) t = bits.GetBits(5);
    g->region0_count = bits.GetBits(4);
    g->region1_count = bits.GetBits(3);
    g->block_type = 0;
    g->mixed_block_flag = 0;
    for (uint32_t& s : g->subblock_gain) s = 0;
  }
  g->preflag = mpeg1 ? bits.GetBits(1) : 0;  // at the lower rates it follows scalefac_compress
  g->scalefac_scale = bits.GetBits(1);
  g->count1table_select = bits.GetBits(1);
}

}  // namespace

bool ReadLayer3SideInfo(MpegBitstream& bits, bool mpeg1, int channels, Layer3SideInfo* si) {
  si->reservedBlockType = false;
  if (mpeg1) {
    si->main_data_begin = bits.GetBits(9);
    si->private_bits = bits.GetBits(channels == 1 ? 5 : 3);
    for (int ch = 0; ch < channels; ++ch)
      for (uint32_t& s : si->scfsi[ch]) s = bits.GetBits(1);
    for (int gr = 0; gr < 2; ++gr)
      for (int ch = 0; ch < channels; ++ch)
        ReadGranule(bits, true, &si->gr[gr][ch], &si->reservedBlockType);
  } else {
    si->main_data_begin = bits.GetBits(8);
    si->private_bits = bits.GetBits(channels == 1 ? 1 : 2);
    for (int ch = 0; ch < channels; ++ch)
      ReadGranule(bits, false, &si->gr[0][ch], &si->reservedBlockType);
  }
  return !si->reservedBlockType;
}

}  // namespace tc
