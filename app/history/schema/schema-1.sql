-- The first schema of the history database. Portable SQL for every driver the store
-- uses: no identity columns (list ids are chosen by the writer), times in milliseconds
-- since the Unix epoch, texts in UTF-8. Statements end with a semicolon at a line end.

CREATE TABLE history_schema (
    version INTEGER NOT NULL
);

-- A list of numbers as a desktop loaded it.
CREATE TABLE number_list (
    list_id BIGINT NOT NULL PRIMARY KEY,
    desktop VARCHAR(64) NOT NULL,
    loaded_at BIGINT NOT NULL
);
CREATE INDEX number_list_by_desktop ON number_list (desktop, loaded_at);

-- Where a list's numbers came from: file names, in the order given.
CREATE TABLE list_source (
    list_id BIGINT NOT NULL,
    position INTEGER NOT NULL,
    source TEXT NOT NULL,
    PRIMARY KEY (list_id, position)
);

-- A list's numbers in order.
CREATE TABLE list_number (
    list_id BIGINT NOT NULL,
    position INTEGER NOT NULL,
    number TEXT NOT NULL,
    PRIMARY KEY (list_id, position)
);

-- Every query that ended, identified by its row and the moment it ended.
CREATE TABLE number_query (
    list_id BIGINT NOT NULL,
    position INTEGER NOT NULL,
    asked_at BIGINT NOT NULL,
    number TEXT NOT NULL,
    answered INTEGER NOT NULL,
    status INTEGER NOT NULL,
    company TEXT NOT NULL,
    trace_cell TEXT NOT NULL,
    reason TEXT NOT NULL,
    message TEXT NOT NULL,
    latest_entry_time TEXT NOT NULL,
    PRIMARY KEY (list_id, position, asked_at)
);
CREATE INDEX number_query_by_number ON number_query (number, asked_at);

-- Every trace entry a number ever had, once.
CREATE TABLE trace_entry (
    number TEXT NOT NULL,
    entry_time TEXT NOT NULL,
    description TEXT NOT NULL,
    first_seen BIGINT NOT NULL,
    PRIMARY KEY (number, entry_time, description)
);
