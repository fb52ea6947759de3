package apps;

import java.io.StringReader;
import java.io.StringWriter;
import javax.xml.transform.Templates;
import javax.xml.transform.TransformerFactory;
import javax.xml.transform.stream.StreamResult;
import javax.xml.transform.stream.StreamSource;

// An XSLT transform of a generated catalogue N times, through the factory the system property
// javax.xml.transform.TransformerFactory names.
public final class XsltTransform {
  static final String STYLESHEET = "<xsl:stylesheet version='1.0'"
      + " xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      + "<xsl:output method='html'/>"
      + "<xsl:template match='/catalog'><html><body><table>"
      + "<xsl:for-each select='book[@price &gt; 10]'><xsl:sort select='title'/>"
      + "<tr><td><xsl:value-of select='title'/></td><td><xsl:value-of select='@price * 2'/></td>"
      + "<td><xsl:value-of select='count(../book[author = current()/author])'/></td></tr>"
      + "</xsl:for-each></table>"
      + "<p><xsl:value-of select='sum(book/@price)'/></p></body></html></xsl:template>"
      + "</xsl:stylesheet>";

  public static void main(String[] args) throws Exception {
    int n = Integer.parseInt(args[0]);
    StringBuilder xml = new StringBuilder("<?xml version='1.0'?><catalog>");
    for (int i = 0; i < 300; i++) {
      xml.append("<book id='b").append(i).append("' price='").append(i % 40).append("'><title>T")
          .append((i * 7919) % 1000).append("</title><author>A").append(i % 13)
          .append("</author></book>");
    }
    xml.append("</catalog>");
    Templates templates =
        TransformerFactory.newInstance().newTemplates(new StreamSource(new StringReader(STYLESHEET)));
    long check = 0;
    for (int round = 0; round < n; round++) {
      StringWriter out = new StringWriter();
      templates.newTransformer().transform(
          new StreamSource(new StringReader(xml.toString())), new StreamResult(out));
      check += out.toString().length();
    }
    System.out.println("XsltTransform " + n + ": checksum " + check);
  }
}
