// Depth buffers: 16-bit depth images of a pre-rendered scene with the camera that rendered it,
// so that sprites can be placed "into" a backdrop. A larger depth is nearer the camera;
// kDepthInvalid (32,768) marks a pixel without depth. Reads "Z-BUFFER" images and "Z-BUFFERS"
// sets (scaled to the display), converts floating-point depth files, copies images into a
// screen z-buffer and projects world points. Records own their depths (MemAlloc); every failed
// load leaves the record zeroed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/format_constants.h"

namespace tc {

struct DepthView {
  float FocalX, FocalY;    // projection scale on x and y
  float CentreX, CentreY;  // screen position of the optical axis
  float Matrix[12];        // world to camera: rows of x, y, z weights, then the offset
  uint32_t Reserved;
  float ZNear;               // camera depth of 16-bit depth 16,384
  float ZFar;                // camera depth of 16-bit depth 0
  int32_t OriginX, OriginY;  // screen position of the top-left pixel
};

struct DepthBuffer {
  uint16_t* Depths;   // Width x Height
  uint32_t ByteSize;  // Width x Height x 2
  int32_t Width, Height;
  DepthView View;
};

struct DepthBufferSet {
  uint32_t ByteSize;  // of one image
  int32_t Width, Height, Count;
  DepthView View;
  uint16_t* Frames[formats::kZBufferSetMaxCount];  // the first Count filled
};

// From a file through the file layer, or from bytes; 1 or 0.
int LoadZBuffer(const char* path, DepthBuffer* depth);
int ParseZBuffer(const uint8_t* data, size_t size, DepthBuffer* depth);
int LoadZBufferSet(const char* path, DepthBufferSet* set);
int ParseZBufferSet(const uint8_t* data, size_t size, DepthBufferSet* set);
// A "Z-BUFFER" file of f32 camera depths to 16-bit depths (not scaled), written as a u16 file
// to dstPath unless it is null or empty. 0 with the record kept when only the write fails.
int ConvertFloatZBuffer(const char* srcPath, const char* dstPath, DepthBuffer* depth);
// The conversion from bytes; *lowest (optional) gets the far end of the depth range.
int ConvertFloatDepths(const uint8_t* data, size_t size, DepthBuffer* depth, float* lowest);
void FreeDepthBuffer(DepthBuffer* depth);
void FreeDepthBufferSet(DepthBufferSet* set);
// Image, size and origin resampled by the display scale, each depth the smallest (as signed
// 16-bit) of its 2 x 2 source neighbourhood; 1 at once when unscaled, 0 when memory is short.
int ScaleDepthBuffer(DepthBuffer* depth);
// Screen position and 16-bit depth of a world point; (-100, -110, -120) for a point not in
// front of the camera or one that does not project to finite values. Results saturate.
void ProjectToDepth(const float point[3], const DepthBuffer& depth, int32_t* sx, int32_t* sy,
                    int32_t* z);
// The image into a larger one at its origin; nothing unless it fits entirely.
void BlitDepthBuffer(DepthBuffer* zbuffer, const DepthBuffer& depth);
void BlitDepthSetFrame(DepthBuffer* zbuffer, const DepthBufferSet& set, uint32_t index);
// Row copies from a packed source, the destination skip in depth entries.
void CopyDepthRows16(uint16_t* dst, const uint16_t* src, int32_t width, int32_t rows,
                     int32_t dstSkip);
void CopyDepthRows32(uint16_t* dst, const uint16_t* src, int32_t pairsPerRow, int32_t rows,
                     int32_t dstSkip);
void TouchDepthBuffer(const DepthBuffer& depth);  // reads every depth and discards it
void TouchDepthSet(const DepthBufferSet& set);

}  // namespace tc
