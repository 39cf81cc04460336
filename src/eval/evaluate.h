// Static evaluation in centipawns from the side to move's point of view.
#pragma once

int evaluate();
