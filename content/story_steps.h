// Which steps of the story are hidden-object scenes: the first, fifth and ninth of each chapter's fourteen
// (steps 0 to 83) and the night scenes from step 85; every other step, the ring-dial puzzle at 84 among them,
// is a board. And the chapter of the story a step is in.
#pragma once

constexpr bool IsStorySceneStep(int step) {
    return step < 84 ? step % 14 == 0 || step % 14 == 4 || step % 14 == 8 : step >= 85;
}

// 1 to 7, fourteen steps a chapter: the chapter whose tune the step's level plays. The seventh's night scenes
// stand in the earlier chapters' places, but its night has a tune of its own.
constexpr int StoryChapterOfStep(int step) {
    return step / 14 + 1;
}
