#pragma once
// Lets the page framework make the graph managers for the graph items of its forms.
void RegisterGraphManagerMakers();
