// SPDX-License-Identifier: Apache-2.0
// Recipes: parameter files N.dat in one folder ([recipes] folder = DIR), as SEND to FILE and hue3ctl
// get write them. Read when asked for, so that a file put there or changed is taken without a restart.
#pragma once

#include "link/inireader.h"
#include "link/sensortransactions.h"

#include <memory>
#include <string>

struct RecipesConfig {
    std::string folder; // empty: no recipes
};

std::unique_ptr<IniSection> RecipesSectionHandler(RecipesConfig& out, const std::string& configFile);

// The numbers a recipe may have (a Modbus register holds it; 0 there means none).
inline constexpr int kFirstRecipe = 1;
inline constexpr int kLastRecipe = 65535;

// Recipe n's set; false with the reason (no folder, no such file, a bad file).
bool LoadRecipe(const RecipesConfig& recipes, int n, ImageWords& image, std::string& error);
