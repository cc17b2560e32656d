// SPDX-License-Identifier: Apache-2.0
// The SEPARATION list in place of the teach table (the SEPARATION switch flips them): every pair of active
// rows with its distance, margin, band overlap and verdict, kept in step with the table as shown; the pair
// chosen in it is marked on the tolerance graph.
#pragma once

#include "link/separation.h"

// Watches the teach table and fills the list once; at start, after the panels are loaded.
void StartSeparationView();
// The band column is named after the intensity of the calculation mode: INT, or M in s/i.
void LabelSeparationColumns(int calcmode);
// Reads the table, MAXCOL-No. and the margin and shows the list again. Runs by itself after every
// change of the table; the tests and MAXCOL-No. call it directly.
void RefreshSeparation();

// The rows and the number of active rows the list was made from, and the set margin: what the live
// signal quality measures against.
const separation::TeachRows& SeparationRows();
int SeparationActiveRows();
int SeparationMargin();
// The pairs as listed, in the list's order.
const std::vector<separation::Pair>& SeparationPairs();

int CBF_SepVisible(int panel, int control, int event);
int CBF_EditSepMargin(int panel, int control, int event);
int CBF_SepTable(int panel, int control, int event);
