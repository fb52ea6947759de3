package apps;

import org.jsoup.Jsoup;
import org.jsoup.nodes.Document;
import org.jsoup.nodes.Element;

// Parses a generated page N times, selects the table's cells and sums their text lengths.
public final class JsoupParse {
  public static void main(String[] args) {
    int n = Integer.parseInt(args[0]);
    StringBuilder page = new StringBuilder("<!DOCTYPE html><html><head><title>Report</title>");
    page.append("<style>td { color: red }</style></head><body><h1>Rows</h1><table id=t>");
    for (int i = 0; i < 400; i++) {
      page.append("<tr class=\"r").append(i % 3).append("\"><td>").append(i)
          .append("<td><a href='/item?id=").append(i).append("&amp;x=1'>Item &lt;").append(i)
          .append("&gt;</a><td><b>bold</b> and <i>italic ").append(i * 17).append("</i>");
    }
    page.append("</table><p>Unclosed <span>paragraph<div>end</body></html>");
    String html = page.toString();
    long check = 0;
    for (int round = 0; round < n; round++) {
      Document doc = Jsoup.parse(html, "http://example.org/");
      for (Element e : doc.select("tr.r1 > td a[href]")) {
        check += e.text().length() + e.absUrl("href").length();
      }
      check += doc.body().text().length();
    }
    System.out.println("JsoupParse " + n + ": checksum " + check);
  }
}
