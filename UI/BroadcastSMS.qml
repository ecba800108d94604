import "chat"

// The windows "BSMS.".
BroadcastScreen { sms: true }
