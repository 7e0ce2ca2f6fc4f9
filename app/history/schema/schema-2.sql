-- Whether a listed number may be sent: 0 for a line that is never sent, because it could
-- not be read exactly (its number is a stand-in with "?" for what could not be held) or
-- is empty.
ALTER TABLE list_number ADD COLUMN sendable INTEGER NOT NULL DEFAULT 1;

-- Lists stored before kept no such mark. A stand-in holds "?", and a row that was asked
-- about was answered as not sent; either way its number is not to be sent now.
UPDATE list_number SET sendable = 0
WHERE number = '' OR number LIKE '%?%' OR EXISTS (
    SELECT 1 FROM number_query q
    WHERE q.list_id = list_number.list_id AND q.position = list_number.position
        AND q.reason = '单号无法原样读取，未查询');
