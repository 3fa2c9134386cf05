<result><code>0</code></result>
