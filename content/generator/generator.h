// The content generator's jobs: the files it writes, and the makers of pictures, font pages, sounds, voices
// and scenes that add them. Every maker is deterministic: the same program gives the same bytes. What the
// makers share besides is in shared.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One file the generator writes, relative to its output folder, and the maker of its bytes. Makers of one
// kind may share a library that is not safe on two threads at once (the voice): such files name Serial.
struct GeneratedFile {
    std::string Path;
    std::function<std::string()> Make;
    bool Serial = false;
};

// Reads the texts the voiced lines speak from a strings.txt (UTF-16 little-endian, key TAB text per line).
// 0, or -1 when it cannot be read.
int LoadStrings(const std::string& path);

// Each maker adds its files to the list.
void AddPictureFiles(std::vector<GeneratedFile>* files);
void AddFontFiles(std::vector<GeneratedFile>* files);
void AddSoundFiles(std::vector<GeneratedFile>* files);
void AddVoiceFiles(std::vector<GeneratedFile>* files);
void AddScoreFiles(std::vector<GeneratedFile>* files);
void AddStoryMapFiles(std::vector<GeneratedFile>* files);
// Ends the voice library once every voiced line is made.
void FinishVoices();
void AddIntroPictureFiles(std::vector<GeneratedFile>* files);
// The boards' cell pictures, animations and sounds (Generated/data_board.inc).
void AddBoardFiles(std::vector<GeneratedFile>* files);
// The story board's tools: their highlight, effects and sounds (Generated/data_tools.inc).
void AddToolFiles(std::vector<GeneratedFile>* files);
// The story board's end: banners, closing, goal icons (Generated/data_level_end.inc), and the level-failed
// and results panels (Generated/menu_results.inc).
void AddResultsFiles(std::vector<GeneratedFile>* files);
// The boards' popups and one-shot effects (Generated/data_effects.inc).
void AddEffectsFiles(std::vector<GeneratedFile>* files);
// The classic board's gauge, goal icon, glows, banner animation and sounds.
void AddClassicFiles(std::vector<GeneratedFile>* files);
// The classic board's faces on the HUD's right column and tray (Generated/data_classic_hud.inc).
void AddClassicHudFiles(std::vector<GeneratedFile>* files);
// The story board's HUD: its pictures, sprites, buttons, animations and sounds (Generated/data_hud.inc).
void AddHudFiles(std::vector<GeneratedFile>* files);
// The tutorial tips: their box (Generated/menu_tips.inc), arrows and move pointer (Generated/data_tips.inc).
void AddTipFiles(std::vector<GeneratedFile>* files);

// The menu's scene, panels, buttons and help pages, with their definitions, ambience and transition sound.
void AddMenuSceneFiles(std::vector<GeneratedFile>* files);
// The level in play's scenes, plaques, music, ambience and placeholder levels.
void AddLevelSceneFiles(std::vector<GeneratedFile>* files);
// The extra life's hearts and chime (Generated/data_extra_life.inc).
void AddExtraLifeFiles(std::vector<GeneratedFile>* files);
// The story board's spawn markers, cell flourishes, sparkle and collected stones' flights, with their sounds
// (Generated/data_spawns.inc).
void AddSpawnFiles(std::vector<GeneratedFile>* files);

// The game's icon at each of IconSizes as quendril-<size>.png, and the window's as window_icon.h; written by
// content_generator --icons, apart from the rest, since the program carries the window's.
constexpr int IconSizeCount = 6;
extern const int IconSizes[IconSizeCount];
void AddIconFiles(std::vector<GeneratedFile>* files);
