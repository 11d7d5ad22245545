// The sound effects and music loops, synthesised and encoded as Ogg Vorbis.
#include "content/generator/generator.h"

void AddSoundFiles(std::vector<GeneratedFile>*) {}
