#pragma once
// The hidden value bar a graph manager binds to each parameter it shows: the page's normal synchronisation
// keeps its value current, and its user value tells the manager which part of the graph it feeds.
class CTabPageLayer;
class CLumControl;

struct GraphStandBy {
  int x, y;      // outside every page
  int min, max;  // the bar's range until the binding gives it the parameter's
};

// Made, placed, hidden, owned by the page, bound in `mode` (-1: the page's target mode) and synchronised
// once. Nothing for an id of -1.
CLumControl* MakeGraphStandBy(CTabPageLayer* page, int paramId, int userValue, const GraphStandBy& where,
                              int mode = -1);
