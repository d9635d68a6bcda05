-- Tavdesk number-to-place database (MobilDB.mdb), built from the offline geocoder.

-- Mobile prefixes: num is the first seven digits of a mobile number, area the place, t a second description
CREATE TABLE list (
    id   INTEGER PRIMARY KEY AUTOINCREMENT,
    num  TEXT COLLATE NOCASE,
    area TEXT,
    t    TEXT
);
CREATE INDEX ix_list_num ON list (num);

-- Area codes: qh the code, sm and dq the two texts shown for it
CREATE TABLE ybqh (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    qh TEXT COLLATE NOCASE,
    sm TEXT,
    dq TEXT
);
CREATE INDEX ix_ybqh_qh ON ybqh (qh);
