// The script classes `XMLDOM`, `DOMDocument`, `DOMNode` and `DOMNodeList` (module "js_xml_handler"): a widget
// parses a text or a file of its own into a document, walks its elements and lists of them, reads and sets
// attributes and text, appends and removes children, and writes the document back as text, over the runtime's
// XML tree. Node objects and live lists keep their document alive, so no script reaches a freed node.
#ifndef WIDGETHOST_JS_SYS_XML_PARSER_H
#define WIDGETHOST_JS_SYS_XML_PARSER_H

// Adds the class initializer that defines the four classes on every new widget context; 0.
int js_xml_handler_register(void);

// Node objects alive now (made by a constructor or a method, not yet finalized).
int js_xml_live_node_count(void);

#endif
