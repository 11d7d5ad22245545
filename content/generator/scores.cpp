// The default high scores: twenty entries of a name string's id and a score, story list first, best first,
// as the little-endian words the ScoreTable Raw holds.
#include "content/generator/generator.h"
#include "content/ids.h"

void AddScoreFiles(std::vector<GeneratedFile>* files) {
    files->push_back({"Generated/score_table.bin", [] {
                          const ResourceId names[20] = {
                              ContentId::ScoreName1,  ContentId::ScoreName2,  ContentId::ScoreName3,
                              ContentId::ScoreName4,  ContentId::ScoreName5,  ContentId::ScoreName6,
                              ContentId::ScoreName7,  ContentId::ScoreName8,  ContentId::ScoreName9,
                              ContentId::ScoreName10, ContentId::ScoreName11, ContentId::ScoreName12,
                              ContentId::ScoreName13, ContentId::ScoreName14, ContentId::ScoreName15,
                              ContentId::ScoreName16, ContentId::ScoreName17, ContentId::ScoreName18,
                              ContentId::ScoreName19, ContentId::ScoreName20};
                          std::string bytes;
                          auto word = [&](uint32_t w) {
                              for (int i = 0; i < 4; ++i) bytes += char(w >> (8 * i) & 0xFF);
                          };
                          for (int i = 0; i < 20; ++i) {
                              int rank = i % 10;
                              // Story scores run from 25000 down, classic ones from 12000: easy to beat at
                              // first.
                              int32_t score = i < 10 ? 25000 - rank * 2200 : 12000 - rank * 1100;
                              word(names[i]);
                              word(uint32_t(score));
                          }
                          return bytes;
                      }});
}
