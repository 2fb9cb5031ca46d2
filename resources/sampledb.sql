-- The sample database of the demo and the tests: a small trading company.
-- Declared column types say what each column holds (dates as ISO text,
-- money as CURRENCY, pictures as IMAGE, long text as MEMO); pictures are
-- filled in by the generator, which makes them byte by byte.

CREATE TABLE customers (
    cust_no      INTEGER PRIMARY KEY,
    company      VARCHAR(40) NOT NULL,
    contact      VARCHAR(30),
    city         VARCHAR(25),
    country      VARCHAR(20),
    credit_limit CURRENCY,
    since        DATE,
    active       BOOLEAN,
    notes        MEMO
);

CREATE TABLE products (
    product_no  INTEGER PRIMARY KEY,
    name        VARCHAR(40) NOT NULL,
    unit_price  CURRENCY,
    weight_kg   REAL,
    picture     IMAGE,
    description MEMO
);

CREATE TABLE orders (
    order_no    INTEGER PRIMARY KEY,
    cust_no     INTEGER NOT NULL REFERENCES customers (cust_no),
    sale_date   DATETIME,
    ship_date   DATE,
    amount_paid CURRENCY,
    discount    NUMERIC(5,2),
    paid        BOOLEAN,
    comments    MEMO
);

CREATE TABLE order_lines (
    order_no   INTEGER NOT NULL REFERENCES orders (order_no),
    line_no    SMALLINT NOT NULL,
    product_no INTEGER NOT NULL REFERENCES products (product_no),
    quantity   INTEGER NOT NULL,
    unit_price CURRENCY,
    PRIMARY KEY (order_no, line_no)
);

INSERT INTO customers VALUES
 (1001, 'Harbour Supplies Ltd', 'Ann Becker', 'Portsmouth', 'UK', 5000.00, '2015-03-02', 1, 'Pays within ten days.'),
 (1002, 'Nordlicht GmbH', 'Jens Maier', 'Hamburg', 'Germany', 12500.50, '2016-11-15', 1, NULL),
 (1003, 'Café "Le Coin"', NULL, 'Lyon', 'France', NULL, '2019-06-30', 1, 'Quoted name; contact unknown.'),
 (1004, 'Pacific Rim Traders', 'Mei Lin', 'Vancouver', 'Canada', 8000.00, '2012-01-09', 0, 'Account on hold since the audit.
Second line of the note.'),
 (1005, 'O''Brien & Sons', 'Liam O''Brien', 'Cork', 'Ireland', 2500.25, '2021-08-17', 1, NULL),
 (1006, 'Andes Outfitters', 'Rosa Quispe', NULL, 'Peru', 0.00, NULL, NULL, NULL),
 (1007, 'Blue Fjord AS', 'Ola Nordmann', 'Bergen', 'Norway', 15000.00, '2010-05-21', 1, 'Largest customer in the north.'),
 (1008, 'Sunset Diving Co', 'Kai Akana', 'Honolulu', 'USA', 3000.00, '2023-02-28', 1, NULL);

INSERT INTO products VALUES
 (1, 'Diving mask', 49.95, 0.35, NULL, 'Tempered glass, silicone skirt.'),
 (2, 'Snorkel', 19.50, 0.12, NULL, NULL),
 (3, 'Fins, pair', 89.00, 1.40, NULL, 'Open heel, adjustable strap.'),
 (4, 'Wetsuit 5mm', 249.99, 2.80, NULL, 'Full suit for cold water.
Sizes S to XXL.'),
 (5, 'Dive computer', 399.00, 0.20, NULL, NULL),
 (6, 'Gift voucher', 25.00, NULL, NULL, 'No picture on purpose.');

INSERT INTO orders VALUES
 (5001, 1001, '2024-01-08 09:15:00', '2024-01-10', 188.40, 0.00, 1, NULL),
 (5002, 1002, '2024-01-15 14:02:30', '2024-01-19', 1249.95, 5.00, 1, 'Rush order.'),
 (5003, 1001, '2024-02-01 11:45:00', NULL, 0.00, NULL, 0, 'Waiting for stock.'),
 (5004, 1005, '2024-02-14 16:20:00', '2024-02-15', 98.00, 2.50, 1, NULL),
 (5005, 1007, '2024-03-03 08:00:00', '2024-03-06', 2594.85, 10.00, 1, 'Annual restock.'),
 (5006, 1003, '2024-03-19 10:30:00', '2024-03-22', 69.45, 0.00, 1, NULL),
 (5007, 1004, '2024-04-02 13:10:00', NULL, NULL, NULL, 0, 'Held: account on hold.'),
 (5008, 1007, '2024-04-20 15:55:45', '2024-04-24', 399.00, 0.00, 1, NULL),
 (5009, 1008, '2024-05-05 09:05:00', '2024-05-07', 158.45, 0.00, 1, NULL),
 (5010, 1002, '2024-05-28 17:40:00', '2024-06-01', 498.00, 1.25, 0, NULL);

INSERT INTO order_lines VALUES
 (5001, 1, 1, 2, 49.95), (5001, 2, 3, 1, 89.00),
 (5002, 1, 4, 5, 249.99),
 (5003, 1, 5, 1, 399.00), (5003, 2, 2, 4, 19.50),
 (5004, 1, 2, 1, 19.50), (5004, 2, 6, 1, 25.00), (5004, 3, 1, 1, 49.95),
 (5005, 1, 4, 6, 249.99), (5005, 2, 3, 6, 89.00), (5005, 3, 1, 12, 49.95), (5005, 4, 2, 12, 19.50),
 (5006, 1, 1, 1, 49.95), (5006, 2, 2, 1, 19.50),
 (5007, 1, 5, 2, 399.00),
 (5008, 1, 5, 1, 399.00),
 (5009, 1, 3, 1, 89.00), (5009, 2, 2, 1, 19.50), (5009, 3, 1, 1, 49.95),
 (5010, 1, 6, 2, 25.00), (5010, 2, 3, 2, 89.00), (5010, 3, 5, 1, 399.00);
