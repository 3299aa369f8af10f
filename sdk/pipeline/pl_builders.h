// The table builders of the pipeline's own form, chosen by `Form16`. Each runs under
// a PlBuild (BuildMutex held) and publishes a new immutable set.
#pragma once

#include "pipeline/pipeline.h"

namespace ostrel {

void PlRebuildTone(Pipeline& p, PlBuild& build);     // BuildToneLut / BuildToneLut16
// The rule shared by the user curve and the tone-mapping mode: the camera's table when
// the camera applies the tone, else the tone-mapping table when the model offers it.
void PlRebuildCurve(Pipeline& p, PlBuild& build);
void PlRebuildMatrix(Pipeline& p, PlBuild& build);   // CalcColorMatrix / 16
void PlRebuildLevels(Pipeline& p, PlBuild& build);   // level-range tables by byte order
void PlRebuildWb(Pipeline& p, PlBuild& build);       // UpdateWBGain / 16
void PlRebuildVignet(Pipeline& p, PlBuild& build);   // Width x Height
void PlRebuildPseudo(Pipeline& p, PlBuild& build);   // BuildPseudoColor / 16
void PlRectToPixels(const Pipeline& p, int32_t* out, const uint32_t* in);

}  // namespace ostrel
