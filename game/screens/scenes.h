// The intro, the chapter scenes between levels, and the pictures behind the menu screens.
#pragma once

#include <cstdint>

namespace tc {

struct ImageBuffer;

void StartStoryScene();
void UpdateStoryScene(int32_t start);
void EndStoryScene(int32_t finished);  // finished 0: skipped
void StartStarsScene();
void UpdateStarsScene();
void EndStarsScene(int32_t finished);
void StartTearScene();
void UpdateTearScene();
void EndTearScene(int32_t finished);

const ImageBuffer* MenuBackdropPicture();  // null when it could not be loaded
const ImageBuffer* FlyerPicture();

}  // namespace tc
