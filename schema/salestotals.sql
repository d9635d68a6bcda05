-- Sales kept per day, so the analyses of a year read a few hundred rows rather than every
-- order line. Kept by triggers in the transaction of every write to sales and SalesMX,
-- whichever program or PC writes. Amounts are in ten-thousandths (fixed point with four
-- decimals, as the analyses compute them); day is the order moment's date, or the stored
-- text itself where that is no moment ('' for none).

-- One order line in the analyses' numbers: price, quantity and discount percent read to
-- four decimals (NULL and text count 0), multiplied with halves to even; the quantity as
-- a whole number, halves to even.

CREATE VIEW SalesLineUnits AS
SELECT id, indexflag, salesdate, day, productname, lines, num, quantity, (pn * z) / 10000 + CASE WHEN abs((pn * z) % 10000) * 2 > 10000 OR (abs((pn * z) % 10000) * 2 = 10000 AND ((pn * z) / 10000) % 2 <> 0) THEN CASE WHEN (pn * z) < 0 THEN -1 ELSE 1 END ELSE 0 END AS amount
FROM (SELECT id, indexflag, salesdate, day, productname, lines, z, n AS num, (n) / 10000 + CASE WHEN abs((n) % 10000) * 2 > 10000 OR (abs((n) % 10000) * 2 = 10000 AND ((n) / 10000) % 2 <> 0) THEN CASE WHEN (n) < 0 THEN -1 ELSE 1 END ELSE 0 END AS quantity, (p * n) / 10000 + CASE WHEN abs((p * n) % 10000) * 2 > 10000 OR (abs((p * n) % 10000) * 2 = 10000 AND ((p * n) / 10000) % 2 <> 0) THEN CASE WHEN (p * n) < 0 THEN -1 ELSE 1 END ELSE 0 END AS pn
      FROM (SELECT id, indexflag, salesdate, CASE WHEN salesdate IS NULL THEN '' WHEN (length(salesdate) = 10 AND date(salesdate) IS salesdate) OR (length(salesdate) IN (16, 19) AND date(substr(salesdate, 1, 10)) IS substr(salesdate, 1, 10) AND substr(salesdate, 11, 1) IN (' ', 'T') AND time(substr(salesdate, 12)) IS substr(salesdate, 12) || CASE length(salesdate) WHEN 16 THEN ':00' ELSE '' END) THEN substr(salesdate, 1, 10) ELSE salesdate END AS day,
                   coalesce(productname, '') COLLATE BINARY AS productname, 1 AS lines,
                   CASE typeof(price) WHEN 'integer' THEN CASE WHEN price BETWEEN -922337203685477 AND 922337203685477 THEN price * 10000 ELSE 0 END WHEN 'real' THEN CASE WHEN price BETWEEN -9e14 AND 9e14 THEN cast(round(price * 10000) AS INTEGER) ELSE 0 END ELSE 0 END AS p, CASE typeof(num) WHEN 'integer' THEN CASE WHEN num BETWEEN -922337203685477 AND 922337203685477 THEN num * 10000 ELSE 0 END WHEN 'real' THEN CASE WHEN num BETWEEN -9e14 AND 9e14 THEN cast(round(num * 10000) AS INTEGER) ELSE 0 END ELSE 0 END AS n, CASE typeof(zk) WHEN 'integer' THEN CASE WHEN zk BETWEEN -922337203685477 AND 922337203685477 THEN zk * 10000 ELSE 0 END WHEN 'real' THEN CASE WHEN zk BETWEEN -9e14 AND 9e14 THEN cast(round(zk * 10000) AS INTEGER) ELSE 0 END ELSE 0 END AS z
            FROM SalesMX));

-- One order: its amount and what is left unpaid, to four decimals.

CREATE VIEW SalesOrderUnits AS
SELECT id, indexflag, salesdate, day, 1 AS orders, t AS amount, t - r AS unpaid
FROM (SELECT id, indexflag, salesdate, CASE WHEN salesdate IS NULL THEN '' WHEN (length(salesdate) = 10 AND date(salesdate) IS salesdate) OR (length(salesdate) IN (16, 19) AND date(substr(salesdate, 1, 10)) IS substr(salesdate, 1, 10) AND substr(salesdate, 11, 1) IN (' ', 'T') AND time(substr(salesdate, 12)) IS substr(salesdate, 12) || CASE length(salesdate) WHEN 16 THEN ':00' ELSE '' END) THEN substr(salesdate, 1, 10) ELSE salesdate END AS day, CASE typeof(totlemoney) WHEN 'integer' THEN CASE WHEN totlemoney BETWEEN -922337203685477 AND 922337203685477 THEN totlemoney * 10000 ELSE 0 END WHEN 'real' THEN CASE WHEN totlemoney BETWEEN -9e14 AND 9e14 THEN cast(round(totlemoney * 10000) AS INTEGER) ELSE 0 END ELSE 0 END AS t, CASE typeof(receivemoney) WHEN 'integer' THEN CASE WHEN receivemoney BETWEEN -922337203685477 AND 922337203685477 THEN receivemoney * 10000 ELSE 0 END WHEN 'real' THEN CASE WHEN receivemoney BETWEEN -9e14 AND 9e14 THEN cast(round(receivemoney * 10000) AS INTEGER) ELSE 0 END ELSE 0 END AS r FROM sales);

CREATE TABLE SalesDayDish (
    day         TEXT NOT NULL,
    productname TEXT NOT NULL,
    lines       INTEGER NOT NULL,
    amount      INTEGER NOT NULL,
    quantity    INTEGER NOT NULL,
    num         INTEGER NOT NULL,
    PRIMARY KEY (day, productname)
) WITHOUT ROWID;

CREATE INDEX ix_SalesDayDish_productname ON SalesDayDish (productname COLLATE NOCASE, day);

CREATE TABLE SalesDay (
    day    TEXT NOT NULL PRIMARY KEY,
    orders INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    unpaid INTEGER NOT NULL,
    -- The lines that carry an order's key and moment, counted with that order: the
    -- trend's quantity when every line of the range is such a line.
    quantity INTEGER NOT NULL DEFAULT 0,
    matched  INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;

-- The rows of a line or order are read through the views while they exist: before a
-- delete or change, after an insert or change.

CREATE TRIGGER tr_SalesMX_insert AFTER INSERT ON SalesMX BEGIN
    INSERT INTO SalesDayDish (day, productname, lines, amount, quantity, num)
    SELECT day, productname, 1, amount, quantity, num FROM SalesLineUnits WHERE id = new.id
    ON CONFLICT (day, productname) DO UPDATE SET lines = lines + 1, amount = amount + excluded.amount,
        quantity = quantity + excluded.quantity, num = num + excluded.num;
    UPDATE SalesDay SET quantity = SalesDay.quantity + u.quantity * u.n, matched = SalesDay.matched + u.n
    FROM (SELECT o.day, l.quantity, count(*) AS n FROM SalesLineUnits l JOIN SalesOrderUnits o ON l.indexflag = o.indexflag AND l.indexflag = o.indexflag COLLATE BINARY AND l.salesdate = o.salesdate
          WHERE l.id = new.id GROUP BY o.day) AS u
    WHERE SalesDay.day = u.day;
END;

CREATE TRIGGER tr_SalesMX_delete BEFORE DELETE ON SalesMX BEGIN
    UPDATE SalesDay SET quantity = SalesDay.quantity - u.quantity * u.n, matched = SalesDay.matched - u.n
    FROM (SELECT o.day, l.quantity, count(*) AS n FROM SalesLineUnits l JOIN SalesOrderUnits o ON l.indexflag = o.indexflag AND l.indexflag = o.indexflag COLLATE BINARY AND l.salesdate = o.salesdate
          WHERE l.id = old.id GROUP BY o.day) AS u
    WHERE SalesDay.day = u.day;
    UPDATE SalesDayDish SET lines = lines - 1, amount = SalesDayDish.amount - u.amount,
        quantity = SalesDayDish.quantity - u.quantity, num = SalesDayDish.num - u.num
    FROM (SELECT day, productname, amount, quantity, num FROM SalesLineUnits WHERE id = old.id) AS u
    WHERE SalesDayDish.day = u.day AND SalesDayDish.productname = u.productname;
    DELETE FROM SalesDayDish WHERE lines <= 0
        AND day = (SELECT day FROM SalesLineUnits WHERE id = old.id)
        AND productname = (SELECT productname FROM SalesLineUnits WHERE id = old.id);
END;

CREATE TRIGGER tr_SalesMX_update_before BEFORE UPDATE OF id, indexflag, salesdate, productname, price, num, zk ON SalesMX BEGIN
    UPDATE SalesDay SET quantity = SalesDay.quantity - u.quantity * u.n, matched = SalesDay.matched - u.n
    FROM (SELECT o.day, l.quantity, count(*) AS n FROM SalesLineUnits l JOIN SalesOrderUnits o ON l.indexflag = o.indexflag AND l.indexflag = o.indexflag COLLATE BINARY AND l.salesdate = o.salesdate
          WHERE l.id = old.id GROUP BY o.day) AS u
    WHERE SalesDay.day = u.day;
    UPDATE SalesDayDish SET lines = lines - 1, amount = SalesDayDish.amount - u.amount,
        quantity = SalesDayDish.quantity - u.quantity, num = SalesDayDish.num - u.num
    FROM (SELECT day, productname, amount, quantity, num FROM SalesLineUnits WHERE id = old.id) AS u
    WHERE SalesDayDish.day = u.day AND SalesDayDish.productname = u.productname;
    DELETE FROM SalesDayDish WHERE lines <= 0
        AND day = (SELECT day FROM SalesLineUnits WHERE id = old.id)
        AND productname = (SELECT productname FROM SalesLineUnits WHERE id = old.id);
END;

CREATE TRIGGER tr_SalesMX_update_after AFTER UPDATE OF id, indexflag, salesdate, productname, price, num, zk ON SalesMX BEGIN
    INSERT INTO SalesDayDish (day, productname, lines, amount, quantity, num)
    SELECT day, productname, 1, amount, quantity, num FROM SalesLineUnits WHERE id = new.id
    ON CONFLICT (day, productname) DO UPDATE SET lines = lines + 1, amount = amount + excluded.amount,
        quantity = quantity + excluded.quantity, num = num + excluded.num;
    UPDATE SalesDay SET quantity = SalesDay.quantity + u.quantity * u.n, matched = SalesDay.matched + u.n
    FROM (SELECT o.day, l.quantity, count(*) AS n FROM SalesLineUnits l JOIN SalesOrderUnits o ON l.indexflag = o.indexflag AND l.indexflag = o.indexflag COLLATE BINARY AND l.salesdate = o.salesdate
          WHERE l.id = new.id GROUP BY o.day) AS u
    WHERE SalesDay.day = u.day;
END;

CREATE TRIGGER tr_sales_insert AFTER INSERT ON sales BEGIN
    INSERT INTO SalesDay (day, orders, amount, unpaid)
    SELECT day, 1, amount, unpaid FROM SalesOrderUnits WHERE id = new.id
    ON CONFLICT (day) DO UPDATE SET orders = orders + 1, amount = amount + excluded.amount,
        unpaid = unpaid + excluded.unpaid;
    UPDATE SalesDay SET quantity = SalesDay.quantity + u.q, matched = SalesDay.matched + u.n
    FROM (SELECT o.day, sum(l.quantity) AS q, count(*) AS n FROM SalesOrderUnits o JOIN SalesLineUnits l ON l.indexflag = o.indexflag AND l.indexflag = o.indexflag COLLATE BINARY AND l.salesdate = o.salesdate
          WHERE o.id = new.id GROUP BY o.day) AS u
    WHERE SalesDay.day = u.day;
END;

CREATE TRIGGER tr_sales_delete BEFORE DELETE ON sales BEGIN
    UPDATE SalesDay SET quantity = SalesDay.quantity - u.q, matched = SalesDay.matched - u.n
    FROM (SELECT o.day, sum(l.quantity) AS q, count(*) AS n FROM SalesOrderUnits o JOIN SalesLineUnits l ON l.indexflag = o.indexflag AND l.indexflag = o.indexflag COLLATE BINARY AND l.salesdate = o.salesdate
          WHERE o.id = old.id GROUP BY o.day) AS u
    WHERE SalesDay.day = u.day;
    UPDATE SalesDay SET orders = orders - 1, amount = SalesDay.amount - u.amount, unpaid = SalesDay.unpaid - u.unpaid
    FROM (SELECT day, amount, unpaid FROM SalesOrderUnits WHERE id = old.id) AS u WHERE SalesDay.day = u.day;
    DELETE FROM SalesDay WHERE orders <= 0 AND day = (SELECT day FROM SalesOrderUnits WHERE id = old.id);
END;

CREATE TRIGGER tr_sales_update_before BEFORE UPDATE OF id, indexflag, salesdate, totlemoney, receivemoney ON sales BEGIN
    UPDATE SalesDay SET quantity = SalesDay.quantity - u.q, matched = SalesDay.matched - u.n
    FROM (SELECT o.day, sum(l.quantity) AS q, count(*) AS n FROM SalesOrderUnits o JOIN SalesLineUnits l ON l.indexflag = o.indexflag AND l.indexflag = o.indexflag COLLATE BINARY AND l.salesdate = o.salesdate
          WHERE o.id = old.id GROUP BY o.day) AS u
    WHERE SalesDay.day = u.day;
    UPDATE SalesDay SET orders = orders - 1, amount = SalesDay.amount - u.amount, unpaid = SalesDay.unpaid - u.unpaid
    FROM (SELECT day, amount, unpaid FROM SalesOrderUnits WHERE id = old.id) AS u WHERE SalesDay.day = u.day;
    DELETE FROM SalesDay WHERE orders <= 0 AND day = (SELECT day FROM SalesOrderUnits WHERE id = old.id);
END;

CREATE TRIGGER tr_sales_update_after AFTER UPDATE OF id, indexflag, salesdate, totlemoney, receivemoney ON sales BEGIN
    INSERT INTO SalesDay (day, orders, amount, unpaid)
    SELECT day, 1, amount, unpaid FROM SalesOrderUnits WHERE id = new.id
    ON CONFLICT (day) DO UPDATE SET orders = orders + 1, amount = amount + excluded.amount,
        unpaid = unpaid + excluded.unpaid;
    UPDATE SalesDay SET quantity = SalesDay.quantity + u.q, matched = SalesDay.matched + u.n
    FROM (SELECT o.day, sum(l.quantity) AS q, count(*) AS n FROM SalesOrderUnits o JOIN SalesLineUnits l ON l.indexflag = o.indexflag AND l.indexflag = o.indexflag COLLATE BINARY AND l.salesdate = o.salesdate
          WHERE o.id = new.id GROUP BY o.day) AS u
    WHERE SalesDay.day = u.day;
END;
