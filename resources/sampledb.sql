-- The sample database of the demo and the tests: a small trading company.
-- Declared column types say what each column holds (dates as ISO text,
-- money as CURRENCY, pictures as IMAGE, long text as MEMO); pictures are
-- filled in by the generator, which makes them byte by byte.
-- The first eight customers and their orders are written out by hand; the
-- rest are made below from fixed word lists and arithmetic on the customer
-- number, so every build holds the same rows.

CREATE TABLE customers (
    cust_no      INTEGER PRIMARY KEY,
    company      VARCHAR(40) NOT NULL,
    contact      VARCHAR(30),
    city         VARCHAR(25),
    country      VARCHAR(20),
    credit_limit CURRENCY,
    since        DATE,
    active       BOOLEAN,
    notes        MEMO,
    logo         IMAGE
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

INSERT INTO customers (cust_no, company, contact, city, country, credit_limit, since, active, notes) VALUES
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

-- Customers 1009 to 1300: company names from three word lists whose
-- lengths (17, 11, 5) share no factor, so no two names are alike.
WITH RECURSIVE
 n(i) AS (SELECT 9 UNION ALL SELECT i + 1 FROM n WHERE i < 300),
 w1(k, w) AS (VALUES (0, 'Atlas'), (1, 'Beacon'), (2, 'Cedar'), (3, 'Delta'), (4, 'Ember'), (5, 'Falcon'),
   (6, 'Granite'), (7, 'Harbour'), (8, 'Iris'), (9, 'Juniper'), (10, 'Kestrel'), (11, 'Lagoon'), (12, 'Meridian'),
   (13, 'Northwind'), (14, 'Orchid'), (15, 'Pioneer'), (16, 'Quarry')),
 w2(k, w) AS (VALUES (0, 'Marine'), (1, 'Outdoor'), (2, 'Diving'), (3, 'Sports'), (4, 'Travel'), (5, 'Coastal'),
   (6, 'Harbour'), (7, 'Reef'), (8, 'Expedition'), (9, 'Surf'), (10, 'Island')),
 w3(k, w) AS (VALUES (0, 'Ltd'), (1, 'GmbH'), (2, 'Supplies'), (3, 'Traders'), (4, '& Co')),
 firsts(k, w) AS (VALUES (0, 'Anna'), (1, 'Bruno'), (2, 'Chloe'), (3, 'Diego'), (4, 'Elif'), (5, 'Farid'),
   (6, 'Greta'), (7, 'Hiro'), (8, 'Ines'), (9, 'Jonas'), (10, 'Keiko'), (11, 'Luca'), (12, 'Maya')),
 lasts(k, w) AS (VALUES (0, 'Andersen'), (1, 'Baker'), (2, 'Costa'), (3, 'Dubois'), (4, 'Eriksen'), (5, 'Fischer'),
   (6, 'Garcia'), (7, 'Hansen'), (8, 'Ito'), (9, 'Jensen'), (10, 'Kowalski'), (11, 'Larsen'), (12, 'Moreau'),
   (13, 'Nakamura'), (14, 'O''Neill'), (15, 'Petrov'), (16, 'Rossi'), (17, 'Silva'), (18, 'Tanaka')),
 places(k, city, country) AS (VALUES (0, 'Portsmouth', 'UK'), (1, 'Plymouth', 'UK'), (2, 'Aberdeen', 'UK'),
   (3, 'Hamburg', 'Germany'), (4, 'Kiel', 'Germany'), (5, 'Rostock', 'Germany'), (6, 'Marseille', 'France'),
   (7, 'Brest', 'France'), (8, 'Nice', 'France'), (9, 'Vancouver', 'Canada'), (10, 'Halifax', 'Canada'),
   (11, 'Cork', 'Ireland'), (12, 'Galway', 'Ireland'), (13, 'Lima', 'Peru'), (14, 'Bergen', 'Norway'),
   (15, 'Tromsø', 'Norway'), (16, 'Honolulu', 'USA'), (17, 'San Diego', 'USA'), (18, 'Miami', 'USA'),
   (19, 'Seattle', 'USA'), (20, 'Sydney', 'Australia'), (21, 'Cairns', 'Australia'), (22, 'Perth', 'Australia'),
   (23, 'Valencia', 'Spain'), (24, 'Palma', 'Spain'), (25, 'Naples', 'Italy'), (26, 'Genoa', 'Italy'),
   (27, 'Okinawa', 'Japan'), (28, 'Yokohama', 'Japan'), (29, 'Cape Town', 'South Africa'))
INSERT INTO customers (cust_no, company, contact, city, country, credit_limit, since, active, notes)
SELECT 1000 + i,
       w1.w || ' ' || w2.w || ' ' || w3.w,
       CASE WHEN i % 17 = 4 THEN NULL ELSE firsts.w || ' ' || lasts.w END,
       CASE WHEN i % 41 = 7 THEN NULL ELSE places.city END,
       places.country,
       CASE WHEN i % 23 = 0 THEN NULL ELSE ((i * 37) % 40) * 500.0 END,
       CASE WHEN i % 29 = 3 THEN NULL ELSE date('2008-01-01', '+' || ((i * 97) % 5800) || ' days') END,
       CASE WHEN i % 9 = 0 THEN 0 ELSE 1 END,
       CASE i % 6
         WHEN 0 THEN NULL
         WHEN 1 THEN 'Pays within ten days.'
         WHEN 2 THEN 'Two sites; invoices go to the head office, goods to the harbour store.'
         WHEN 3 THEN 'Orders by phone, usually on Mondays. Asks for a call before every delivery, because the '
                  || 'yard is closed in the afternoon and the driver cannot leave goods at the gate.' || char(10)
                  || 'Discount agreed for orders over ten units.'
         WHEN 4 THEN 'New account.'
         ELSE 'Seasonal business: most orders come between April and September.' || char(10)
              || 'Keep stock of fins and masks for them.'
       END
FROM n
JOIN w1 ON w1.k = i % 17
JOIN w2 ON w2.k = i % 11
JOIN w3 ON w3.k = i % 5
JOIN firsts ON firsts.k = i % 13
JOIN lasts ON lasts.k = (i * 3) % 19
JOIN places ON places.k = (i * 7) % 30;

-- Their orders: none to five each (a customer without orders on purpose
-- every sixth number), dated from February 2024 on.
WITH RECURSIVE
 n(i) AS (SELECT 9 UNION ALL SELECT i + 1 FROM n WHERE i < 300),
 k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 5),
 o(i, j, sale) AS (
   SELECT i, j, datetime('2024-02-01 08:00:00', '+' || ((i * 11 + j * 53) % 320) || ' days',
                         '+' || ((i * 7 + j * 13) % 600) || ' minutes')
   FROM n JOIN k ON j <= (i * 5 + 3) % 6)
INSERT INTO orders
SELECT 10000 + i * 10 + j,
       1000 + i,
       sale,
       CASE WHEN (i + j) % 7 = 0 THEN NULL ELSE date(sale, '+' || (1 + (i + j) % 5) || ' days') END,
       ((i * 7919 + j * 104729) % 250000) / 100.0,
       CASE (i + j) % 4 WHEN 0 THEN 5.00 ELSE 0.00 END,
       CASE WHEN (i + j) % 5 = 0 THEN 0 ELSE 1 END,
       CASE (i * j) % 9 WHEN 1 THEN 'Rush order.' WHEN 4 THEN 'Deliver to the harbour store.' ELSE NULL END
FROM o
ORDER BY i, j;
