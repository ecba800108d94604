import "chat"

// The windows "BIM.".
BroadcastScreen {}
