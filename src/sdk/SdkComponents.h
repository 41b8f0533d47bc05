#pragma once
// Template loaders of the SDK's components. RegisterSdkComponents registers the SDK component types that
// scenes and templates place ("QM::QMSDK", the SDK canvas and views "QM::QMCanvas", "QM::QMToastView",
// "QM::QMLoadingView", the widgets and the recycling list "QM::UListView"; their properties are listed
// in resources/templates/README.md) with the global component registry. Call it once at start, before
// any template or scene is loaded; calling it again re-registers the same entries.
void RegisterSdkComponents();
