#pragma once
// The message ids of the game's bus (MessageDispacher). The comments name the payload keys a message
// carries; "none" means it carries no payload. 127 is not used.
class LanternEvent {
  public:
    LanternEvent() = delete;

    // "dragItem", "gridItem": the dragged tile and the tile of the same level it was dropped on.
    static constexpr int compound = 100;
    // "dragItem": the dragged tile; "grid": the empty cell it was dropped on.
    static constexpr int placement = 101;
    // "newEntity": the merged cat; "count" (int): merge count; "exhibitionCatChange" (int): 1 when the
    // walking cat was one of the two merged tiles.
    static constexpr int Upgrade = 102;
    // "dragItem": the tile given away.
    static constexpr int container = 103;
    // "entity": the moved cat.
    static constexpr int gridIdChange = 104;
    // none: buy the cat on sale.
    static constexpr int buy = 105;
    // "newEntity": the new cat; "count" (int): free-purchase energy left (from a purchase only).
    static constexpr int addNewEntity = 106;
    // "removeItem": the tile to remove.
    static constexpr int removeItemBox = 107;
    // "Tips" (text); "TipsTY" (int: 1 right answer, 2 wrong answer, 3 quiz finished); "Bonus" (float).
    static constexpr int ShowTips = 108;
    // "count" (int): free-purchase energy.
    static constexpr int itmeChange = 109;
    // Not sent by anything.
    static constexpr int SpliceCountChange = 110;
    // "UnlockEntity": a cat level reached for the first time.
    static constexpr int MaxUpgrade = 111;
    // none: a check-in was made.
    static constexpr int AddRecordCount = 112;
    // none: the check-in was counted.
    static constexpr int ClockNodeUpdate = 113;
    // none: the journey moved to the next city.
    static constexpr int MainPanelUpadte = 114;
    // none: the next leg starts.
    static constexpr int StepGauge = 115;
    // "CatData": the tile dropped on the walking cat (absent when the journey has ended).
    static constexpr int StartCatWalk = 116;
    // "SetCatSpeed" (int): 2 while the walking cat is petted, then 1.
    static constexpr int SetCatSpeed = 117;
    // "sprite": the downloaded avatar.
    static constexpr int HeadPortraitsUpdata = 118;
    // "UserInfo": the logged-in user.
    static constexpr int UserInfoUpdata = 119;
    // "UPCrtyName" (text): a city name, empty for the current city; "UPCrtyClick" (int).
    static constexpr int UPCrtyName = 120;
    // Not sent by anything.
    static constexpr int RealUPCrty = 121;
    // "stepAward": list of server awards for walking.
    static constexpr int stepAward = 122;
    // "CompositionAward": list of server awards for a merge level.
    static constexpr int CompositionAward = 123;
    // Not sent by anything.
    static constexpr int Walk = 124;
    // none: the balances changed.
    static constexpr int UpdataBalance = 125;
    // "Step" (float): metres walked in the last second.
    static constexpr int AlreadyJourney = 126;
    // none: the walking cat reached the next scenic spot.
    static constexpr int ISClock = 128;
    // none: start the reward bubbles.
    static constexpr int ISBubble = 129;
    // "AwarTY", "ParentID", "CatCount" (int): a clicked reward bubble.
    static constexpr int GetBubble = 130;
    // none: schedule the pop-up red envelope.
    static constexpr int ISPopupRed = 131;
    // none: the cat-level pop-up red envelope.
    static constexpr int ISPopupRedCatLevel = 132;
    // "haveGoldCount", "haveYuanbaoCount" (int): savings-pot amounts.
    static constexpr int TodayEarnings = 133;
    // Not sent by anything.
    static constexpr int CompoundEarningsAward = 134;
    // Not sent by anything.
    static constexpr int CompoundAwardProbability = 135;
    // "catData": a cat to put on the grid.
    static constexpr int AddBoxCat = 136;
    // "TaskType": the boxed kind of task step that was done.
    static constexpr int FulfilTask = 137;
    // none: a new cat is on sale.
    static constexpr int UpdateImageMask = 138;
    // "catObj": the walking cat's new model object.
    static constexpr int InTheCat = 139;
    // "GuiTY" (int); nothing handles it.
    static constexpr int Guidance = 140;
    // "GuiTY" (int): the tutorial action that was performed.
    static constexpr int GuidanceCallback = 141;
    // none: the check-in panel made a check-in.
    static constexpr int ISBtnTrue = 142;
    // "Entity": the cat whose production cycle ended.
    static constexpr int Profits = 143;
    // "TY" (int).
    static constexpr int InitTask = 144;
    // "coolDownTime" (float seconds).
    static constexpr int CoolDownTime = 145;
};
