#!/usr/bin/env bash
# Writes headless screenshots of a splash screen, the loading picture, a scene of the intro, the main menu
# and its options panel, drawn by the program from the built content at 1024x768, two boards of cells drawn
# from the data package, and every screen of play as the end-to-end flows draw it, as PNG files for the README.
#
#   tools/screenshots.sh <build folder> <output folder>
set -eu
build=$(realpath "${1:-build}")
mkdir -p "${2:-docs/screenshots}"
out=$(realpath "${2:-docs/screenshots}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot <name> <layers>: the boot shows the splash sprites one by one, fading, and none is visible at load, so
# each picture is shown whole by a visible sprite with the same images, in front of whatever the boot shows,
# added to a copy of splash.inc.
shot() {
    rm -rf "$work/game" "$work/home"
    mkdir -p "$work/game" "$work/home/QORVEX"
    cp -r "$build/game/." "$work/game/"
    rm -f "$work/game/"*.opx
    sed -i "s#^</OPUX>#<Sprite> Name = \"Screenshot\" $2 </Sprite>\n</OPUX>#" "$work/game/splash.inc"
    printf '[Settings]\nWindowed=1\nWidth=1024\nHeight=768\n' > "$work/home/QORVEX/config.ini"
    (cd "$work/game" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/home" \
        QUENDRIL_FRAMES=3 QUENDRIL_SCREENSHOT="$work/$1.bmp" ./quendril B0 > /dev/null)
    convert "$work/$1.bmp" -strip "$out/$1.png" # no dates: the same frame gives the same file
    echo "wrote $out/$1.png"
}

shot splash '<Layer> Sort = 2 ImageID = "SplashTwoImage" </Layer>'
shot loading '<Layer> Sort = 2 ImageID = "LoadingImage" </Layer> <Layer> Sort = 1 ImageID = LoadingProgress2 </Layer>'

# The main menu and its options panel, as the menu's end-to-end test drives them.
(cd "$build" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUENDRIL_MENU_SHOTS="$work" \
    ./menu-flow/menu_flow_test --gtest_filter='MenuShots.*' > /dev/null)
for name in menu options; do
    convert "$work/$name.bmp" -strip "$out/$name.png"
    echo "wrote $out/$name.png"
done

# A scene of the intro, as the boot flow's test sees it 70 s into the intro (scene 8) on its stepped clock.
(cd "$build" && QUENDRIL_SHOTS="$work" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./tests/boot_flow_test --gtest_filter=BootFlow.WatchingTheWholeIntroReachesTheMenu > /dev/null)
convert "$work/intro.bmp" -strip "$out/intro.png"
echo "wrote $out/intro.png"

# The story map in chapters 1 and 7, and the narrator on it, as the map's end-to-end test draws them.
(cd "$build/map-flow" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./map_flow_test --gtest_filter='MapPictures.*' > /dev/null)
for name in map-chapter-1 map-chapter-7; do
    convert "$build/map-flow/$name.bmp" -strip "$out/$name.png"
    echo "wrote $out/$name.png"
done
convert "$build/map-flow/map-chapter-1.bmp" -crop 250x300+0+468 +repage -strip "$out/narrator.png"
echo "wrote $out/narrator.png"

# Two boards of cells built from the data package's pictures as the board builds them.
(cd "$build" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./tests/content_frame_test --gtest_filter='BoardLookTest.*' > /dev/null)
for name in board-look board-play; do
    convert "$build/$name.png" -strip "$out/$name.png"
    echo "wrote $out/$name.png"
done

# The bomb aimed and going off on the first story board, as the tools' end-to-end test drives it.
(cd "$build/tools-flow" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./tools_flow_test --gtest_filter='ToolPictures.*' > /dev/null)
for name in bomb-aimed bomb; do
    convert "$build/tools-flow/$name.bmp" -strip "$out/$name.png"
    echo "wrote $out/$name.png"
done
convert "$build/tools-flow/tool-bar.bmp" -crop 1024x340+0+428 +repage -strip "$out/tool-bar.png"
echo "wrote $out/tool-bar.png"

# A bonus stone's spawn, its flight to the tool bar once collected, and the idle move pointer, as the spawns'
# end-to-end test draws them.
(cd "$build/spawns-flow" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./spawns_flow_test --gtest_filter='SpawnPictures.*' > /dev/null)
for name in spawn-marker bonus-flight move-hint; do
    convert "$build/spawns-flow/$name.bmp" -strip "$out/$name.png"
    echo "wrote $out/$name.png"
done

# The story board's HUD in play, as its end-to-end test draws it a dozen scripted seconds into the first board,
# and the options panel opened from its pause panel.
(cd "$build/story-hud" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./story_hud_test --gtest_filter='StoryHudPictures.*' > /dev/null)
for name in story-hud story-options; do
    convert "$build/story-hud/$name.bmp" -strip "$out/$name.png"
    echo "wrote $out/$name.png"
done

# Popups and stones in flight over the HUD, as the busy board's end-to-end test draws them.
(cd "$build/effects-flow" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./effects_flow_test --gtest_filter='EffectsFlow.ABusyBoard*' > /dev/null)
convert "$build/effects-flow/story-effects.bmp" -strip "$out/story-effects.png"
echo "wrote $out/story-effects.png"

# A hidden-object scene a few finds in and its results, as the scene's end-to-end test draws them.
(cd "$build/scene-flow" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./scene_flow_test --gtest_filter='ScenePictures.*' > /dev/null)
for name in scene-play scene-results; do
    convert "$build/scene-flow/$name.bmp" -strip "$out/$name.png"
    echo "wrote $out/$name.png"
done

# The picture sheet of all 24 scenes as they come into play, each drawn by the fairness check's scene runs.
sheet=$(mktemp -d)
(cd "$build/levels-fair" && QUENDRIL_SCENE_SHEET="$sheet" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./levels_fair --scenes= > /dev/null)
montage "$sheet"/LEVEL_*.bmp -tile 6x4 -geometry 256x192+2+2 -background '#0E1030' -depth 8 -strip "$out/scene-sheet.png"
rm -rf "$sheet"
echo "wrote $out/scene-sheet.png"

# The results panel of a won board and the level-failed panel after a time-out, as the board's end flow draws them.
(cd "$build/story-end-flow" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./story_end_flow_test --gtest_filter='StoryEndPictures.*' > /dev/null)
for name in results-panel level-failed-panel; do
    convert "$build/story-end-flow/$name.bmp" -strip "$out/$name.png"
    echo "wrote $out/$name.png"
done

# The pause panel over the first chapter's scene, and help pages of the story board and the classic board as
# F1 opens them, as the game flow's test draws them.
(cd "$build/game-flow" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./game_flow_test --gtest_filter='GamePictures.*' > /dev/null)
for name in pause-panel help-1 help-3 help-5 help-7 help-10 help-11; do
    convert "$build/game-flow/$name.bmp" -strip "$out/$name.png"
    echo "wrote $out/$name.png"
done

# A classic board with its blasters glowing and the gauge on its way, as the classic flow draws it.
(cd "$build/classic-flow" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./classic_flow_test --gtest_filter='ClassicPictures.*' > /dev/null)
convert "$build/classic-flow/classic-board.bmp" -strip "$out/classic-board.png"
echo "wrote $out/classic-board.png"

# The first tip over the first board, with the move pointer on the swap it asks for.
(cd "$build/hints-content" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ./hints_content_test --gtest_filter='TipPicture.*' > /dev/null)
convert "$build/hints-content/first-tip.bmp" -strip "$out/first-tip.png"
echo "wrote $out/first-tip.png"
