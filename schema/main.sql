-- Tavdesk main database (tavio.tvd).
-- Dates are ISO text: yyyy-MM-dd for a day, yyyy-MM-dd HH:mm:ss for a moment.
-- Yes/no flags are the texts '1' and '0'. Money is REAL, stored rounded by the code.

-- The one settings row: work mode, recordings, ticket header and footer, reminders, SMS sender switch
CREATE TABLE DriveInfo (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    Workmodel   TEXT DEFAULT '3',
    WorkPath    TEXT DEFAULT '',
    DelRecDay   TEXT DEFAULT '30',
    RecPath     TEXT DEFAULT '',
    RecordFlag  TEXT DEFAULT '0',
    OutLine     TEXT DEFAULT '',
    FlterChar   TEXT DEFAULT '',
    isPop       TEXT DEFAULT '0',
    kh_name     TEXT DEFAULT '',
    kh_add      TEXT DEFAULT '',
    kh_tel      TEXT DEFAULT '',
    des1        TEXT DEFAULT '',
    des2        TEXT DEFAULT '',
    Prtfontsize TEXT DEFAULT '',
    Serno       TEXT DEFAULT '',
    Sys_alert   TEXT DEFAULT '0',
    alertpl     TEXT DEFAULT '',
    StarSMS     TEXT DEFAULT '0'
);

-- Operators: login name, password hash, administrator flag, record scope and the right flags.
-- Unset flags stay NULL on purpose: the rights string shows them as empty values.
CREATE TABLE sys_user (
    User_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    user_name  TEXT NOT NULL COLLATE NOCASE,
    user_pwd   TEXT,
    permission TEXT,
    Uright     TEXT,
    e_cust     TEXT,
    e_conn     TEXT,
    e_acti     TEXT,
    e_chan     TEXT,
    e_sals     TEXT,
    e_serv     TEXT,
    d_cust     TEXT,
    d_conn     TEXT,
    d_acti     TEXT,
    d_chan     TEXT,
    d_sals     TEXT,
    d_serv     TEXT,
    b_rept     TEXT,
    b_work     TEXT
);
CREATE UNIQUE INDEX ux_sys_user_name ON sys_user (user_name COLLATE NOCASE);

-- Call log, one row per logged incoming call. The column order matters: the day list reads it by position.
CREATE TABLE Tv_Cidlist (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    DateTime TEXT,
    CallerID TEXT COLLATE NOCASE,
    UserNO   TEXT COLLATE NOCASE,
    CidName  TEXT COLLATE NOCASE,
    Contant  TEXT,
    WavFile  TEXT
);
CREATE INDEX ix_Tv_Cidlist_DateTime ON Tv_Cidlist (DateTime);
CREATE INDEX ix_Tv_Cidlist_CallerID ON Tv_Cidlist (CallerID, id);
-- only the calls that still have a recording: the start-up purge looks for these
CREATE INDEX ix_Tv_Cidlist_WavFile ON Tv_Cidlist (DateTime) WHERE WavFile <> '';

-- Customers: two delivery addresses, phones, classifications, prepaid balance, points, spending, owner
CREATE TABLE company (
    id                    INTEGER PRIMARY KEY AUTOINCREMENT,
    company_key           TEXT NOT NULL COLLATE NOCASE,
    company_name          TEXT COLLATE NOCASE,
    company_address       TEXT,
    company_fax           TEXT,
    company_tel           TEXT COLLATE NOCASE,
    company_mobil         TEXT COLLATE NOCASE,
    company_client_type   TEXT COLLATE NOCASE,
    company_industry      TEXT COLLATE NOCASE,
    company_clientsource  TEXT COLLATE NOCASE,
    company_client_status TEXT COLLATE NOCASE,
    company_field1        REAL DEFAULT 0,
    company_income        INTEGER DEFAULT 0,
    company_zgrs          INTEGER DEFAULT 0,
    company_prestige      REAL DEFAULT 0,
    company_description   TEXT,
    company_createtime    TEXT,
    KH_CZZ                TEXT COLLATE NOCASE,
    KH_GK                 TEXT DEFAULT '0',
    company_area          TEXT,
    company_mail          TEXT,
    company_http          TEXT,
    company_postcode      TEXT,
    company_connect       TEXT,
    KH_NO                 TEXT COLLATE NOCASE,
    KH_ID                 INTEGER
);
CREATE UNIQUE INDEX ux_company_key ON company (company_key);
CREATE INDEX ix_company_name ON company (company_name);
CREATE INDEX ix_company_tel ON company (company_tel);
CREATE INDEX ix_company_mobil ON company (company_mobil);
CREATE INDEX ix_company_owner ON company (KH_CZZ);
CREATE INDEX ix_company_createtime ON company (company_createtime);
CREATE INDEX ix_company_KH_NO ON company (KH_NO);
-- A caller number is looked up inside the stored telephone texts (substring match); the
-- trigram index answers that without reading every customer. Kept in step by triggers.
CREATE VIRTUAL TABLE company_phone USING fts5(company_tel, company_mobil, content='company', content_rowid='id', tokenize='trigram');
CREATE TRIGGER company_phone_ai AFTER INSERT ON company BEGIN INSERT INTO company_phone(rowid, company_tel, company_mobil) VALUES (new.id, new.company_tel, new.company_mobil); END;
CREATE TRIGGER company_phone_ad AFTER DELETE ON company BEGIN INSERT INTO company_phone(company_phone, rowid, company_tel, company_mobil) VALUES ('delete', old.id, old.company_tel, old.company_mobil); END;
CREATE TRIGGER company_phone_au AFTER UPDATE OF id, company_tel, company_mobil ON company BEGIN INSERT INTO company_phone(company_phone, rowid, company_tel, company_mobil) VALUES ('delete', old.id, old.company_tel, old.company_mobil); INSERT INTO company_phone(rowid, company_tel, company_mobil) VALUES (new.id, new.company_tel, new.company_mobil); END;
-- A caller number is found through every ending (five characters or more, in lower case) of
-- the stored telephone and mobile texts: a text contains the number when one of its endings
-- starts with it, one seek in this table. text_positions numbers the characters of a text.
CREATE TABLE text_positions (k INTEGER PRIMARY KEY);
INSERT INTO text_positions(k) WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 255) SELECT k FROM n;
CREATE TABLE company_phone_suffix (suffix TEXT NOT NULL, id INTEGER NOT NULL, PRIMARY KEY (suffix, id)) WITHOUT ROWID;
CREATE TRIGGER company_phone_suffix_ai AFTER INSERT ON company BEGIN INSERT OR IGNORE INTO company_phone_suffix(suffix, id) SELECT substr(lower(new.company_tel), k), new.id FROM text_positions WHERE k <= length(new.company_tel) - 4; INSERT OR IGNORE INTO company_phone_suffix(suffix, id) SELECT substr(lower(new.company_mobil), k), new.id FROM text_positions WHERE k <= length(new.company_mobil) - 4; END;
CREATE TRIGGER company_phone_suffix_ad AFTER DELETE ON company BEGIN DELETE FROM company_phone_suffix WHERE id = old.id AND suffix IN (SELECT substr(lower(old.company_tel), k) FROM text_positions WHERE k <= length(old.company_tel) - 4 UNION SELECT substr(lower(old.company_mobil), k) FROM text_positions WHERE k <= length(old.company_mobil) - 4); END;
CREATE TRIGGER company_phone_suffix_au AFTER UPDATE OF id, company_tel, company_mobil ON company BEGIN DELETE FROM company_phone_suffix WHERE id = old.id AND suffix IN (SELECT substr(lower(old.company_tel), k) FROM text_positions WHERE k <= length(old.company_tel) - 4 UNION SELECT substr(lower(old.company_mobil), k) FROM text_positions WHERE k <= length(old.company_mobil) - 4); INSERT OR IGNORE INTO company_phone_suffix(suffix, id) SELECT substr(lower(new.company_tel), k), new.id FROM text_positions WHERE k <= length(new.company_tel) - 4; INSERT OR IGNORE INTO company_phone_suffix(suffix, id) SELECT substr(lower(new.company_mobil), k), new.id FROM text_positions WHERE k <= length(new.company_mobil) - 4; END;
-- Names and both delivery addresses searched inside (the picker), and a number inside the
-- second address (the call-content window's customer): a trigram index as for the phones.
CREATE VIRTUAL TABLE company_text USING fts5(company_name, company_address, company_fax, content='company', content_rowid='id', tokenize='trigram');
CREATE TRIGGER company_text_ai AFTER INSERT ON company BEGIN INSERT INTO company_text(rowid, company_name, company_address, company_fax) VALUES (new.id, new.company_name, new.company_address, new.company_fax); END;
CREATE TRIGGER company_text_ad AFTER DELETE ON company BEGIN INSERT INTO company_text(company_text, rowid, company_name, company_address, company_fax) VALUES ('delete', old.id, old.company_name, old.company_address, old.company_fax); END;
CREATE TRIGGER company_text_au AFTER UPDATE OF id, company_name, company_address, company_fax ON company BEGIN INSERT INTO company_text(company_text, rowid, company_name, company_address, company_fax) VALUES ('delete', old.id, old.company_name, old.company_address, old.company_fax); INSERT INTO company_text(rowid, company_name, company_address, company_fax) VALUES (new.id, new.company_name, new.company_address, new.company_fax); END;
-- The orders the customer list offers by a click on a column header (the row id breaks ties),
-- and the public flag of the own-and-public scope.
CREATE INDEX ix_company_address ON company (company_address);
CREATE INDEX ix_company_fax ON company (company_fax);
CREATE INDEX ix_company_industry ON company (company_industry);
CREATE INDEX ix_company_clientsource ON company (company_clientsource);
CREATE INDEX ix_company_income ON company (company_income);
CREATE INDEX ix_company_zgrs ON company (company_zgrs);
CREATE INDEX ix_company_prestige ON company (company_prestige);
CREATE INDEX ix_company_description ON company (company_description);
CREATE INDEX ix_company_client_status ON company (company_client_status);
CREATE INDEX ix_company_public ON company (KH_GK);

-- Contact persons of a customer, removed with the customer
CREATE TABLE LXR (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    company_key  TEXT COLLATE NOCASE,
    Connect_name TEXT COLLATE NOCASE,
    Connect_dute TEXT,
    address      TEXT,
    tel          TEXT COLLATE NOCASE,
    fax          TEXT COLLATE NOCASE,
    mobil        TEXT COLLATE NOCASE,
    email        TEXT COLLATE NOCASE,
    hometel      TEXT COLLATE NOCASE,
    postcode     TEXT,
    ah           TEXT,
    description  TEXT,
    field1       TEXT,
    field2       TEXT,
    field3       TEXT,
    field4       TEXT,
    LXR_CZZ      TEXT COLLATE NOCASE,
    LXR_GK       TEXT DEFAULT '0'
);
CREATE INDEX ix_LXR_company_key ON LXR (company_key);
CREATE INDEX ix_LXR_owner ON LXR (LXR_CZZ);

-- Interactions with a customer, with an optional reminder
CREATE TABLE KH_ACT (
    id                 INTEGER PRIMARY KEY AUTOINCREMENT,
    company_key        TEXT COLLATE NOCASE,
    ActionTitle        TEXT,
    Action_Connect     TEXT COLLATE NOCASE,
    ActionType         TEXT COLLATE NOCASE,
    BeginTime          TEXT,
    EndTime            TEXT,
    action_Class       TEXT,
    alert              TEXT DEFAULT '0',
    alerttime          TEXT,
    field1             TEXT,
    field2             TEXT,
    field3             TEXT,
    field4             TEXT,
    Action_Discription TEXT,
    public             TEXT DEFAULT '0',
    Action_CZZ         TEXT COLLATE NOCASE
);
CREATE INDEX ix_KH_ACT_company_key ON KH_ACT (company_key);
-- owner first, so the same index serves the owner filter and the due-reminder query
CREATE INDEX ix_KH_ACT_owner ON KH_ACT (Action_CZZ, alert, alerttime);

-- Points redemptions. The columns after indexflag are left over from sales-opportunity records and stay empty.
CREATE TABLE chance (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    company_key    TEXT COLLATE NOCASE,
    chance_title   TEXT,
    Chance_No      INTEGER,
    createtime     TEXT,
    description    TEXT,
    chance_GK      TEXT DEFAULT '0',
    chance_CZZ     TEXT COLLATE NOCASE,
    indexflag      TEXT COLLATE NOCASE,
    chance_connect TEXT,
    chance_percent TEXT,
    chance_status  TEXT,
    competiter     TEXT,
    totalmoney     REAL,
    salesdate      TEXT,
    "over"         TEXT,
    invoicetype    TEXT,
    field1         TEXT,
    field2         TEXT,
    field3         TEXT,
    field4         TEXT
);
CREATE INDEX ix_chance_company_key ON chance (company_key);
CREATE INDEX ix_chance_owner ON chance (chance_CZZ);
CREATE INDEX ix_chance_indexflag ON chance (indexflag);

-- Lines of a points redemption, tied to it by indexflag
CREATE TABLE chanceMX (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    indexflag   TEXT COLLATE NOCASE,
    company_key TEXT COLLATE NOCASE
);
CREATE INDEX ix_chanceMX_indexflag ON chanceMX (indexflag);
CREATE INDEX ix_chanceMX_company_key ON chanceMX (company_key);

-- Order headers, delivery and dine-in. Sal_DATE, TotalNum, HT and KH_NO are only read by the sales statistics.
CREATE TABLE sales (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    sales_title   TEXT,
    company_key   TEXT COLLATE NOCASE,
    sales_connect TEXT COLLATE NOCASE,
    salesdate     TEXT,
    orderno       TEXT COLLATE NOCASE,
    Createtime    TEXT,
    moneytype     TEXT,
    totlemoney    REAL,
    invoicetype   TEXT DEFAULT '0',
    receivemoney  REAL,
    invoicemoney  REAL,
    description   TEXT,
    sal_CZZ       TEXT COLLATE NOCASE,
    sales_product TEXT,
    department    TEXT,
    Sal_GK        TEXT DEFAULT '0',
    indexflag     TEXT COLLATE NOCASE,
    ckflag        TEXT DEFAULT '0',
    ckdate        TEXT,
    field1        TEXT,
    field2        TEXT,
    field3        TEXT,
    field4        TEXT,
    Sal_DATE      TEXT,
    TotalNum      INTEGER,
    HT            REAL,
    KH_NO         TEXT COLLATE NOCASE
);
CREATE INDEX ix_sales_company_key ON sales (company_key);
CREATE INDEX ix_sales_Createtime ON sales (Createtime);
CREATE INDEX ix_sales_salesdate ON sales (salesdate);
CREATE INDEX ix_sales_orderno ON sales (orderno);
-- With the customer's key: the delivery detail joins a line to its order and its customer from the index.
CREATE INDEX ix_sales_indexflag ON sales (indexflag, company_key);
CREATE INDEX ix_sales_owner ON sales (sal_CZZ);
CREATE INDEX ix_sales_ckflag ON sales (ckflag, Createtime);
-- Covers the sales statistics by date and by customer number.
CREATE INDEX ix_sales_Sal_DATE ON sales (Sal_DATE, KH_NO, totlemoney, TotalNum);
CREATE INDEX ix_sales_KH_NO ON sales (KH_NO);

-- Order lines. unitprice is the line amount, not a unit price. Lines find their dish by name only.
CREATE TABLE SalesMX (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    productname TEXT COLLATE NOCASE,
    price       REAL,
    num         INTEGER,
    zk          REAL DEFAULT 100,
    unitprice   REAL,
    indexflag   TEXT COLLATE NOCASE,
    salesdate   TEXT,
    company_key TEXT COLLATE NOCASE,
    mxOther     TEXT,
    Sal_DATE    TEXT
);
CREATE INDEX ix_SalesMX_indexflag ON SalesMX (indexflag);
CREATE INDEX ix_SalesMX_company_key ON SalesMX (company_key);
CREATE INDEX ix_SalesMX_salesdate ON SalesMX (salesdate);
CREATE INDEX ix_SalesMX_productname ON SalesMX (productname);
CREATE INDEX ix_SalesMX_Sal_DATE ON SalesMX (Sal_DATE);
-- Covers the delivery detail's totals and the keys of its pages.
CREATE INDEX ix_SalesMX_detail ON SalesMX (salesdate, indexflag, num, unitprice);

-- Service feedback records
CREATE TABLE service (
    id                INTEGER PRIMARY KEY AUTOINCREMENT,
    company_key       TEXT COLLATE NOCASE,
    service_title     TEXT,
    service_connect   TEXT COLLATE NOCASE,
    service_type      TEXT COLLATE NOCASE,
    service_product   TEXT COLLATE NOCASE,
    service_Begintime TEXT,
    service_endtime   TEXT,
    service_end       TEXT,
    description       TEXT,
    field1            TEXT,
    field2            TEXT,
    field3            TEXT,
    field4            TEXT,
    service_GK        TEXT DEFAULT '0',
    service_CZZ       TEXT COLLATE NOCASE
);
CREATE INDEX ix_service_company_key ON service (company_key);
CREATE INDEX ix_service_owner ON service (service_CZZ);

-- Dish catalogue with stock. Stock may go below zero.
CREATE TABLE product (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    Product_no  TEXT COLLATE NOCASE,
    product     TEXT COLLATE NOCASE,
    dw          TEXT,
    price       REAL,
    InPrice     REAL,
    description TEXT,
    kcl         INTEGER DEFAULT 0,
    category    TEXT COLLATE NOCASE
);
CREATE INDEX ix_product_name ON product (product);
CREATE INDEX ix_product_no ON product (Product_no);

-- The one order-counter row: number prefix, counter day and serial, points rule
CREATE TABLE JSQ (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    NoTitle TEXT DEFAULT '',
    Today   TEXT,
    LSH     INTEGER DEFAULT 0,
    isJiFen TEXT DEFAULT '0',
    JFDW    TEXT
);

-- Customer categories
CREATE TABLE client_type (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    client_type TEXT COLLATE NOCASE
);

-- Customer sources
CREATE TABLE clientsource (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    clientsource TEXT COLLATE NOCASE
);

-- Customer statuses
CREATE TABLE client_status (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    client_status TEXT COLLATE NOCASE
);

-- Delivery staff, each with the mobile number that order notices go to
CREATE TABLE industry (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    industry TEXT COLLATE NOCASE,
    py_code  TEXT COLLATE NOCASE
);

-- Interaction kinds
CREATE TABLE regarding (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    regarding TEXT COLLATE NOCASE
);

-- Service feedback kinds
CREATE TABLE servertype (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    servertype TEXT COLLATE NOCASE
);

-- Dish categories
CREATE TABLE department (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    department TEXT COLLATE NOCASE
);

-- Common address fragments offered when typing an address
CREATE TABLE chargetype (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    chargetype TEXT COLLATE NOCASE
);

-- Preset special requests for an order line
CREATE TABLE Prestige (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    Prestige TEXT COLLATE NOCASE
);

-- Discount periods: from and to as HH:mm text, ZK the percent charged as typed
CREATE TABLE programstate (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    fromtime TEXT,
    totime   TEXT,
    ZK       TEXT
);

-- Branch shops and their e-mail addresses
CREATE TABLE invoice (
    id     INTEGER PRIMARY KEY AUTOINCREMENT,
    Fdname TEXT COLLATE NOCASE,
    email  TEXT COLLATE NOCASE
);

-- Outgoing mail account, one row
CREATE TABLE smtp (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    frommail TEXT,
    username TEXT,
    password TEXT,
    smtp     TEXT
);
