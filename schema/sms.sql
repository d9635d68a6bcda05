-- Tavdesk SMS database (SMS.mdb): the outgoing message queue and the gateway account.

-- Message queue read by the companion sender. Every value is text.
-- SendTime is yyyyMMddHHmmss and is set only for a scheduled send (LmtSend '0').
-- RecTime is the queueing day as yyyy-MM-dd. RecState '0' means waiting to be sent.
CREATE TABLE sms (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    LmtSend  TEXT,
    SendTime TEXT,
    MobilNO  TEXT,
    Content  TEXT,
    RecState TEXT DEFAULT '0',
    SMSCZZ   TEXT COLLATE NOCASE,
    RecTime  TEXT
);
CREATE INDEX ix_sms_RecState ON sms (RecState, id);

-- SMS gateway account, one row
CREATE TABLE SMSSET (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    RegNO   TEXT,
    RegPass TEXT
);
