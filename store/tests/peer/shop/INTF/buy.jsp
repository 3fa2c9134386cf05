<result><code>0</code><dd_url>http://${TEXT}/dd/0000123456.dd</dd_url></result>
