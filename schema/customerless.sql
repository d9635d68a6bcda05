-- The orders whose customer row is missing (no customer of their key, or no key): few or
-- none, so that a list of orders joined with their customer counts the orders over the
-- index of its conditions and takes these away, rather than joining every order. Kept by
-- triggers in the transaction of every write to sales and company, whichever program or
-- PC writes. Keys compare as the list's join compares them (the customer's key, NOCASE).

CREATE TABLE SalesWithoutCustomer (id INTEGER PRIMARY KEY);

CREATE TRIGGER tr_sales_customer_insert AFTER INSERT ON sales
WHEN NOT EXISTS (SELECT 1 FROM company WHERE company.company_key = new.company_key) BEGIN
    INSERT OR IGNORE INTO SalesWithoutCustomer (id) VALUES (new.id);
END;

CREATE TRIGGER tr_sales_customer_delete AFTER DELETE ON sales BEGIN
    DELETE FROM SalesWithoutCustomer WHERE id = old.id;
END;

CREATE TRIGGER tr_sales_customer_update AFTER UPDATE OF id, company_key ON sales BEGIN
    DELETE FROM SalesWithoutCustomer WHERE id = old.id;
    INSERT OR IGNORE INTO SalesWithoutCustomer (id)
    SELECT new.id WHERE NOT EXISTS (SELECT 1 FROM company WHERE company.company_key = new.company_key);
END;

CREATE TRIGGER tr_company_orders_insert AFTER INSERT ON company BEGIN
    DELETE FROM SalesWithoutCustomer WHERE id IN (SELECT id FROM sales WHERE sales.company_key = new.company_key);
END;

CREATE TRIGGER tr_company_orders_delete AFTER DELETE ON company
WHEN NOT EXISTS (SELECT 1 FROM company WHERE company.company_key = old.company_key) BEGIN
    INSERT OR IGNORE INTO SalesWithoutCustomer (id) SELECT id FROM sales WHERE sales.company_key = old.company_key;
END;

CREATE TRIGGER tr_company_orders_update AFTER UPDATE OF company_key ON company BEGIN
    INSERT OR IGNORE INTO SalesWithoutCustomer (id) SELECT id FROM sales WHERE sales.company_key = old.company_key
        AND NOT EXISTS (SELECT 1 FROM company WHERE company.company_key = old.company_key);
    DELETE FROM SalesWithoutCustomer WHERE id IN (SELECT id FROM sales WHERE sales.company_key = new.company_key);
END;
